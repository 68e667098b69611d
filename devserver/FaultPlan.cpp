/*
 * Holds at most one fault per service name and answers what that fault does to a reply. parseMode
 * and knownService check text, set stores a mode with its delay, and apply and delayMs read it
 * back. A caller needs both of these, since apply alone does not tell a slow service from a
 * healthy one.
 */
#include "devserver/FaultPlan.h"

#include <array>

namespace devserver {

std::optional<FaultPlan::Mode> FaultPlan::parseMode(const std::string& text) {
    if (text == "none") return Mode::None;
    if (text == "down") return Mode::Down;
    if (text == "slow") return Mode::Slow;
    if (text == "garbage") return Mode::Garbage;
    if (text == "500") return Mode::ServerError;
    return std::nullopt;
}

bool FaultPlan::knownService(const std::string& service) {
    static const std::array<const char*, 7> kServices = {
        "config-primary", "config-secondary", "portal", "statistics", "hub", "chat", "minigame"};
    for (const char* known : kServices)
        if (service == known) return true;
    return false;
}

// Replaces any earlier fault of the service. Setting None keeps an entry, which the readers treat
// like a missing one.
void FaultPlan::set(const std::string& service, Mode mode, int delayMs) {
    m_faults[service] = {mode, delayMs};
}

FaultPlan::Mode FaultPlan::mode(const std::string& service) const {
    const auto found = m_faults.find(service);
    return found == m_faults.end() ? Mode::None : found->second.mode;
}

int FaultPlan::delayMs(const std::string& service) const {
    const auto found = m_faults.find(service);
    // A delay stored with another mode is ignored: Down with 500 gives 0.
    return found == m_faults.end() || found->second.mode != Mode::Slow ? 0 : found->second.delayMs;
}

std::optional<HttpReply> FaultPlan::apply(const std::string& service) const {
    const auto found = m_faults.find(service);
    if (found == m_faults.end()) return std::nullopt;
    HttpReply reply;
    switch (found->second.mode) {
        case Mode::None:
        case Mode::Slow:  // the real answer, late: the caller sets the delay
            return std::nullopt;
        case Mode::Down:
            reply.fault = HttpReply::Fault::Drop;
            return reply;
        case Mode::Garbage:
            // Status 200 makes the reply look successful until the body is parsed; the byte 0xff
            // is never valid UTF-8.
            return HttpReply::text(200, "\x01<html>{{not json\xff");
        case Mode::ServerError:
            return HttpReply::text(500, "Lỗi máy chủ.");
    }
    return std::nullopt;
}

}  // namespace devserver

// The slot screen's side of its room: the join (the try room's request over plain HTTP, a paid
// room's "PlayGame" over the game hub), the spin requests and their results, the hub's messages and
// its answers to the screen's calls, the try-play replies, the bonus hand-off, and a spin that
// brings no result. It keeps the slot session up to date and has the screen show what changed.
// Owned by the screen: its replies, timers and dialogs go through the screen, so none of them
// outlives it.
#pragma once

#include <rapidjson/document.h>

#include <memory>
#include <string>

namespace engine {
class CustomEvent;
class HttpResponse;
class Node;
}  // namespace engine

class RodEvedLayer;
struct SlotSession;

class SlotConnection {
public:
    SlotConnection(RodEvedLayer& screen, SlotSession& session) : m_screen(screen), m_session(session) {}
    SlotConnection(const SlotConnection&) = delete;
    SlotConnection& operator=(const SlotConnection&) = delete;

    // The room's join, behind the waiting dialog: the try-play request, or playNow.
    void join();
    void playNow();
    void setJoinGame(const rapidjson::Value& result);
    void Spin();
    void setResultSpin(const rapidjson::Value& result);
    void setFinishBonus();
    void onSocket(const engine::CustomEvent& event);
    void onAccountReply(const std::shared_ptr<engine::HttpResponse>& response);
    enum class TryRequest { Join, Spin };
    // The try room's replies share their failures; only a refused spin unlocks the spin button.
    void onTryReply(const std::shared_ptr<engine::HttpResponse>& response, TryRequest request);

private:
    // One element of a hub message; false when the rest of the text must not be handled.
    bool handleInvocation(const rapidjson::Value& invocation);
    // The hub's answer to one of the screen's invocations ("I" with "R" or "E").
    void onInvocationReply(const rapidjson::Value& reply);
    // A dialog whose close leaves to the first screen, unless one is already up: the first reason
    // the hub session ended is the one the player reads.
    void showLeavingDialog(const std::string& message);
    // Why a paid spin brings no result, and so what the player is told: nothing (another dialog
    // says it), the insufficient-balance dialog, kSpinRefused or kSpinUnanswered.
    enum class SpinLost { Quietly, ShortBalance, Refused, Unanswered };
    // Ends such a spin: the screen is idle again, auto spin off, and the balance is asked from the
    // portal.
    void abandonSpin(SpinLost why);
    void sendTryJoin();

    RodEvedLayer& m_screen;
    SlotSession& m_session;
    std::weak_ptr<engine::Node> m_leavingDialog;
};

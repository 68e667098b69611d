/*
 * Checks the name, keys, values and value types of the messages the app sends to its host. Each
 * send function runs against a recording backend placed in the Bridge singleton, and the recorded
 * list is compared with the one expected message. The former backend is put back at the end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/HostMessages.h"
#include "engine/host/Bridge.h"
#include "engine/host/RecordingBridgeBackend.h"

namespace {

using Message = engine::RecordingBridgeBackend::Message;

// The comparison is exact, so key spellings and value types are part of the contract: account 4021
// travels as the string "4021", while the event type 2 and the value 50000 stay numbers.
TEST(HostMessages, EachMessageCarriesItsValuesInTheHostsTypes) {
    struct Case {
        std::function<void()> send;
        Message expected;
    } cases[] = {
        {[] { sendInitSDKInfo("fb-1", "UA-9"); },
         {"InitSDKInfo", {{"FacebookId", "fb-1"}, {"IdGA", "UA-9"}}}},
        {[] { sendOpenMarketLink("vn.vantor"); }, {"openMarketLink", {{"call_string", "vn.vantor"}}}},
        {[] { sendOpenApp("Tavo Vip", "vn.p", "http://m"); },
         {"openApp", {{"name", "Tavo Vip"}, {"call_string", "vn.p"}, {"marketLink", "http://m"}}}},
        {[] { sendLoginFacebook(); }, {"loginFacebook", {{"call", "onLoginFacebook"}}}},
        {[] { sendPaymentIAP(4021, "an"); },
         {"paymenIAP", {{"accountId", std::string("4021")}, {"userName", "an"}}}},
        {[] { sendSMS("8085", "NAP 10"); }, {"sendSMS", {{"phoneNumer", "8085"}, {"msg", "NAP 10"}}}},
        {[] { sendAppTracking("login", 2, 50000, "x"); },
         {"appTracking", {{"eventName", "login"}, {"eventType", 2}, {"value", 50000}, {"opt", "x"}}}},
        {[] { sendInviteFriends(); }, {"inviteFrinends", {{"call", "onInviteFriends"}, {"logged", true}}}},
    };
    auto recording = std::make_unique<engine::RecordingBridgeBackend>();
    // Taken before the move, since the bridge owns the backend afterwards.
    auto* host = recording.get();
    auto previous = engine::Bridge::instance().setBackend(std::move(recording));
    for (const auto& c : cases) {
        host->clear();
        c.send();
        // Comparing whole lists also fails a function that sends its message twice or sends an
        // extra one.
        EXPECT_EQ(host->messages(), std::vector{c.expected}) << c.expected.name;
    }
    // Ends the bridge's ownership of the recording backend, so host must not be used after this.
    engine::Bridge::instance().setBackend(std::move(previous));
}

}  // namespace

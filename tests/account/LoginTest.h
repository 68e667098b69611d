// The login form headless: the screen fixture with a portal that answers the login as each test
// asks, a configuration holding the login path and the token salt, and "EventLogin" recorded.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "account/LoginLayer.h"
#include "app/Events.h"
#include "app/Session.h"
#include "engine/event/EventDispatcher.h"
#include "engine/ui/EditBox.h"
#include "rules/CredentialToken.h"
#include "support/ScreenTest.h"

namespace logintest {

using testsupport::CannedResponse;
using testsupport::RecordedRequest;

inline constexpr const char* kLoginPath = "/api/Account/Login";
inline constexpr const char* kSalt = "muoi-cua-cong-thong-tin";

class LoginTest : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        server.route(kLoginPath, [this](const RecordedRequest&) {
            std::lock_guard lock(m_replyMutex);
            return m_reply;
        });
        const std::string config = std::string(R"({"lm":")") + kLoginPath + R"(","url":{"android":")" +
                                   credential::scrambleSalt(kSalt) + R"("}})";
        g_rpDocumentInfo.Parse(config.c_str());
        engine::EventDispatcher::instance().addCustomEventListener(
            events::kEventLogin,
            [this](const engine::CustomEvent& event) { codes.emplace_back(event.data()); });
    }

    void answer(CannedResponse reply) {
        std::lock_guard lock(m_replyMutex);
        m_reply = std::move(reply);
    }

    std::shared_ptr<LoginLayer> openForm() {
        auto form = LoginLayer::create();
        scene->addChild(form);
        return form;
    }

    void typeAndLogin(LoginLayer& form, const std::string& name, const std::string& password) {
        form.getUserNameBox()->setText(name);
        form.getPasswordBox()->setText(password);
        tap(widget(form, "btnLogin"));
    }

    std::vector<RecordedRequest> loginRequests() const { return requestsTo(kLoginPath); }

    std::vector<std::string> codes;  // the data of every "EventLogin"

private:
    std::mutex m_replyMutex;
    CannedResponse m_reply = CannedResponse::text(200, "{}");
};

}  // namespace logintest

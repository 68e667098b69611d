#include "slot/SlotConnection.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <optional>

#include "app/BuildSettings.h"
#include "app/GameConfig.h"
#include "app/ScreenHelpers.h"
#include "app/Session.h"
#include "engine/action/CallFunc.h"
#include "engine/action/RemoveSelf.h"
#include "engine/base/Log.h"
#include "engine/base/WeakSelf.h"
#include "engine/event/CustomEvent.h"
#include "engine/host/ScreenAwake.h"
#include "engine/network/HttpResponse.h"
#include "engine/ui/Panel.h"
#include "net/Http.h"
#include "net/HubMessage.h"
#include "net/JsonReader.h"
#include "net/ProtocolNames.h"
#include "net/SignalRClient.h"
#include "slot/RodEvedLayer.h"
#include "slot/SlotSession.h"
#include "slot/SpinResult.h"

namespace {

constexpr int kZOrderTouchCover = 1000;  // over the layout, under the dialogs
constexpr double kFirstFreeSpinDelay = 1.0;
constexpr const char* kSpinTimer = "RodEvedLayer::spinUnanswered";
constexpr int kNoInvocation = -1;
// Invocation results ("R") the hub refuses a call with.
constexpr int kRefusedReconnect = -10004;
constexpr int kRefusedBalance = -10001;
constexpr const engine::Size kScreenSize{1280, 720};

// The text as one JSON string, quotes included: the selected lines come from the stored settings
// and from the server, and must not change the invocation they travel in.
std::string jsonString(const std::string& text) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace

// ---- joining ----------------------------------------------------------------------------------

void SlotConnection::join() {
    if (m_screen.getRoomType() == RodEvedLayer::kTryRoom) {
        addLoading(m_screen);
        sendTryJoin();
    } else {
        playNow();
    }
}

void SlotConnection::playNow() {
    if (!g_webSocketGame) return;
    g_webSocketGame->send(hub::kPlayGame, "%d,%d", 0, m_screen.getRoomType() - 1);
    addLoading(m_screen);
}

void SlotConnection::sendTryJoin() {
    Http::httpGet(Http::completionFor(m_screen, &RodEvedLayer::onJoinReply),
                  buildSettings().statisticsHost + RodEvedLayer::kJoinPath, RodEvedLayer::kJoinTag,
                  Http::Cookie::None);
}

void SlotConnection::setJoinGame(const rapidjson::Value& object) {
    const SpinResult result = SpinResult::read(object);
    m_session.jackpot = result.jackpot;
    m_screen.showJackpot();
    if (m_screen.getRoomType() == RodEvedLayer::kTryRoom) {
        m_session.tryBalance = result.balance;
        m_screen.showBalance(m_session.tryBalance);
    } else {
        m_screen.showBalance(g_lTotalBit);
    }
    m_session.freeSpinsLeft = result.totalFreeSpin;
    if (m_session.freeSpinsLeft == 0) return;

    // A free-spin series was interrupted: it goes on with its own lines, without a touch.
    m_session.selectedLines = result.lines;
    m_session.lineCount = result.totalLine;
    m_screen.showLineCount();
    m_session.recomputeTotalBet();
    auto cover = engine::ui::Panel::create();
    cover->setContentSize(kScreenSize);
    cover->setTouchEnabled(true);
    m_screen.addChild(cover, kZOrderTouchCover);
    cover->runAction(engine::RemoveSelf::after(kFirstFreeSpinDelay));
    RodEvedLayer::delayFunction(
        m_screen, kFirstFreeSpinDelay,
        engine::CallFunc::create(engine::weakCall(m_screen, &RodEvedLayer::funcFreeSpin)),
        engine::Action::kInvalidTag);
}

// ---- spins and their results ------------------------------------------------------------------

void SlotConnection::Spin() {
    m_session.spinning = true;
    if (m_screen.getRoomType() == RodEvedLayer::kTryRoom) {
        if (g_strPlayerFree.empty()) {
            // No try-play state yet (the join reply never came): the helper would send nothing and
            // no reply would end the spin. Join again instead and let the player spin after it.
            m_session.spinning = false;
            m_screen.unlockSpinButton();
            addLoading(m_screen);
            sendTryJoin();
            return;
        }
        Http::httpPost(Http::completionFor(m_screen, &RodEvedLayer::onSpinReply),
                       buildSettings().statisticsHost + RodEvedLayer::kSpinPath, RodEvedLayer::kSpinTag,
                       Http::Cookie::None, g_strPlayerFree);
        return;
    }
    m_session.spinInvocation =
        g_webSocketGame ? g_webSocketGame->send(hub::kSpin, "%s", jsonString(m_session.selectedLines).c_str())
                        : kNoInvocation;
    // A refused spin is answered without a result, a lost one not at all: neither may keep the
    // screen locked. A timer on the screen, which owns this.
    m_screen.scheduleOnce([this](double) { abandonSpin(SpinLost::Unanswered); },
                          RodEvedLayer::kSpinReplySeconds, kSpinTimer);
}

void SlotConnection::setResultSpin(const rapidjson::Value& object) {
    m_screen.unschedule(kSpinTimer);
    m_session.spinInvocation = kNoInvocation;
    const SpinResult result = SpinResult::read(object);
    SlotSession& s = m_session;
    const int count = result.totalFreeSpin;
    s.jackpotHit = result.isJackpot;
    if (count != 0 && count > s.freeSpinsLeft) {
        s.newFreeSpins = true;
    } else {
        s.newFreeSpins = false;
        if (count == 0 && s.freeSpinsLeft == 1) s.lastFreeSpin = true;
    }
    s.freeSpinsLeft = count;
    if (result.bonusWon) {
        s.bonusPending = true;
        s.bonusPrize = result.bonusPrize;
        s.bonusMultiplier = result.startBonus;
    }
    std::copy(result.slotsData.begin(), result.slotsData.end(), s.symbolIds.begin());
    s.jackpot = result.jackpot;
    m_screen.showJackpot();
    s.prizeLines = result.prizes;
    s.winAmount = result.totalPrizeValue;
    // Each result decides its own: a big amount without prize lines (a bonus alone) is never
    // presented, and must not turn the next small line win into a big presentation.
    const int64_t bet = s.betPerLine;
    s.bigWin = !s.jackpotHit && s.winAmount >= 50 * bet && s.winAmount < 100 * bet;
    s.superWin = !s.jackpotHit && s.winAmount >= 100 * bet;
    const bool tryRoom = m_screen.getRoomType() == RodEvedLayer::kTryRoom;
    // The stake leaves the shown balance while the reels roll; the label catches up at the end.
    if (s.freeSpinsLeft == 0 && !s.lastFreeSpin)
        m_screen.showBalance((tryRoom ? s.tryBalance : g_lTotalBit) - s.totalBet);
    s.tryBalance = result.balance;
    if (!tryRoom) g_lTotalBit = result.balance;
    m_screen.initRoll();
}

void SlotConnection::setFinishBonus() {
    if (g_webSocketGame) g_webSocketGame->send(hub::kFinishBonusGame, "%s", "");
}

void SlotConnection::abandonSpin(SpinLost why) {
    m_screen.unschedule(kSpinTimer);
    SlotSession& s = m_session;
    s.spinInvocation = kNoInvocation;
    s.spinning = false;
    if (s.autoSpin) {
        s.autoSpin = false;
        engine::ScreenAwake::setKeepAwake(false);
        m_screen.setAutoSpinImage(false);
    }
    m_screen.lockSpinButtons(false);
    if (s.freeSpinsLeft == 0) m_screen.setAutoSpinLook(true, true);
    switch (why) {
        case SpinLost::Quietly:
            break;
        case SpinLost::ShortBalance:
            m_screen.showInsufficient();
            break;
        case SpinLost::Refused:
            showMessage(m_screen, RodEvedLayer::kSpinRefused);
            break;
        case SpinLost::Unanswered:
            showMessage(m_screen, RodEvedLayer::kSpinUnanswered);
            break;
    }
    // Whether the stake was taken is the server's to say: show the balance it holds.
    if (g_nMyAccountId != 0)
        Http::httpGet(Http::completionFor(m_screen, &RodEvedLayer::onAccountReply),
                      g_szPortal + config::text({"accInfo"}), RodEvedLayer::kAccountTag, Http::Cookie::Sent);
}

void SlotConnection::onAccountReply(const std::shared_ptr<engine::HttpResponse>& response) {
    const std::string body = Http::getJson(response);
    // A spin started meanwhile shows its own balance when it ends.
    if (takeAccountBalance(body) && !m_session.spinning) m_screen.showBalance(g_lTotalBit);
}

// ---- the game hub ------------------------------------------------------------------------------

void SlotConnection::onSocket(const engine::CustomEvent& event) {
    const std::string_view text = event.data();
    engine::log("RodEvedLayer::onSocket: %.*s", static_cast<int>(text.size()), text.data());
    const HubMessage::From received(event);
    const JsonReader message = received->root();
    if (!message.isObject()) return;

    const JsonReader methods = message.member("M");
    if (!methods.present()) {
        onInvocationReply(*message.value());
        return;
    }
    if (methods.isArray()) {
        for (const JsonReader invocation : methods.elements()) {
            if (!invocation.member("M").isText()) return;
            if (!handleInvocation(*invocation.value())) return;
        }
        return;
    }
    if (methods.text() == "resultSpin") {
        if (const JsonReader result = message.member("A").element(0); result.present())
            m_screen.setResultSpin(*result.value());
    }
}

void SlotConnection::onInvocationReply(const rapidjson::Value& reply) {
    // The hub writes these numbers as JSON numbers or as their decimal texts.
    const std::optional<int> code = JsonReader(reply).member("R").int32OrDecimal();
    const bool failed = reply.HasMember("E");
    if (!code && !failed) return;
    // Replies also come for "PlayGame", "FinishBonusGame" and the pings: only the spin's own
    // number ends the spin.
    const std::optional<int> number = JsonReader(reply).member("I").int32OrDecimal();
    const bool forSpin = m_session.spinInvocation != kNoInvocation && number == m_session.spinInvocation;
    if (code == kRefusedReconnect) {
        if (forSpin) abandonSpin(SpinLost::Quietly);
        showLeavingDialog(RodEvedLayer::kServerUnreachable);
        return;
    }
    // Any other answer that is no refusal precedes or follows the result, which still comes (or
    // the time-out gives the spin up).
    if (!forSpin || (!failed && *code >= 0)) return;
    abandonSpin(code == kRefusedBalance ? SpinLost::ShortBalance : SpinLost::Refused);
}

void SlotConnection::showLeavingDialog(const std::string& message) {
    if (const auto shown = m_leavingDialog.lock(); shown && shown->getParent() == &m_screen) return;
    // Whatever the screen was waiting for (the join) will not come: the dialog is the only cover.
    removeLoading(m_screen);
    m_leavingDialog = m_screen.showConfirm(message, nullptr, &RodEvedLayer::loginOnDiviceOther);
}

bool SlotConnection::handleInvocation(const rapidjson::Value& invocation) {
    const std::string method = JsonReader(invocation).member("M").text();
    static const rapidjson::Value kNone;
    const JsonReader arguments = JsonReader(invocation).member("A");
    const bool isArray = arguments.isArray();
    const rapidjson::Value& first =
        isArray && !arguments.elements().empty() ? *arguments.element(0).value() : kNone;
    const bool tryRoom = m_screen.getRoomType() == RodEvedLayer::kTryRoom;

    if (method == hub::kJoinGame) {
        removeLoading(m_screen);
        m_screen.setJoinGame(first);
    } else if (method == hub::kResultSpin) {
        if (isArray) m_screen.setResultSpin(first);
    } else if (method == hub::kResultSpinBonus) {
        if (!tryRoom) g_lTotalBit = SpinResult::read(first).balance;
        m_screen.showBonusGame();
    } else if (method == hub::kUpdateJackPot) {
        if (tryRoom) return false;
        m_session.jackpot = JsonReader(first).int64();
        m_screen.showJackpot();
        m_screen.showPrizeTableJackpot();
    } else if (method == hub::kMessage) {
        showLeavingDialog(JsonReader(first).text());
    } else if (method == hub::kClosed || method == hub::kError) {
        // After the server's own "message" (another device took the account) the close that
        // follows it adds nothing: the server's words stay the one dialog.
        showLeavingDialog(RodEvedLayer::kDisconnected);
        closeGameHub();
        // A spin still waiting for its result gets none now; the dialog above says why.
        if (m_screen.isScheduled(kSpinTimer)) abandonSpin(SpinLost::Quietly);
        return false;
    }
    return true;
}

// ---- the try room's replies -------------------------------------------------------------------

void SlotConnection::onTryReply(const std::shared_ptr<engine::HttpResponse>& response, TryRequest request) {
    const std::string body = Http::getJson(response);
    if (body.empty()) {
        m_session.spinning = false;
        removeLoading(m_screen);
        m_screen.showConfirm(RodEvedLayer::kDisconnected, nullptr, &RodEvedLayer::backHome);
        return;
    }
    const rapidjson::Document reply = JsonReader::parse(body);
    if (!response->succeeded() || reply.HasParseError() || !reply.IsObject()) {
        // A refused try spin (the try balance ran out, a stale state): the spin is over, so the
        // player may spin again or leave instead of facing a locked screen.
        if (request == TryRequest::Spin) {
            m_session.spinning = false;
            m_screen.unlockSpinButton();
        }
        return;
    }
    g_strPlayerFree = body;
    if (request == TryRequest::Join) {
        removeLoading(m_screen);
        m_screen.setJoinGame(reply);
    } else {
        m_screen.setResultSpin(reply);
    }
}

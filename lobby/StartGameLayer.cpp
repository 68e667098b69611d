/*
 * Shows the introduction pages and turns their buttons into a page change, a login event or a web
 * page. create builds the layer from its layout, and a widget the layout lacks is passed over, so
 * the remaining buttons still work. The web addresses are put together at the touch, from the
 * settings and the configuration as they stand then.
 */
#include "lobby/StartGameLayer.h"

#include <string>

#include "app/BuildSettings.h"
#include "app/Events.h"
#include "app/GameConfig.h"
#include "app/ScreenWidgets.h"
#include "app/Sound.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/host/UrlOpener.h"
#include "engine/ui/PageView.h"
#include "net/Encoding.h"

namespace {

using engine::ui::TouchPhase;
using engine::ui::Widget;

constexpr const char* kStoreDetailsPath = "/store/apps/details";

// "scheme://authority" of a web address: what is left of it before its path.
std::string originOf(const std::string& address) {
    const size_t scheme = address.find("://");
    const size_t authority = scheme == std::string::npos ? 0 : scheme + 3;
    return address.substr(0, address.find_first_of("/?#", authority));
}

// The application's page in the store's web site: the store host's origin, the app-details path and
// the package of this build's channel as the "id" value.
std::string voteAddress() {
    return originOf(buildSettings().storeWebHost) + kStoreDetailsPath +
           "?id=" + percentEncode(config::channelText("market"));
}

void openInBrowser(const std::string& url) {
    // Serves the event page, which comes straight from the configuration; the vote address is
    // never empty, as it holds the path constant.
    if (url.empty()) {
        engine::log("StartGameLayer: no address to open");
        return;
    }
    engine::UrlOpener::open(url);
}

}  // namespace

std::shared_ptr<StartGameLayer> StartGameLayer::create() {
    auto layer = std::make_shared<StartGameLayer>();
    layer->build();
    return layer;
}

void StartGameLayer::build() {
    m_pnlStartGame = loadScreenPanel(*this, kLayout, "pnlStartGame");
    if (!m_pnlStartGame) return;
    m_pgvStartGame = m_pnlStartGame->getChildByNameRecursive<engine::ui::PageView>("pgvStartGame");
    if (m_pgvStartGame)
        m_pgvStartGame->setCurrentPageIndex(0);
    else
        engine::log("StartGameLayer: %s has no page view pgvStartGame", kLayout);

    for (int i = 1; i <= kTabCount; ++i) {
        const std::string name = "btn" + std::to_string(i);
        auto tab = bindClick(*m_pnlStartGame, name.c_str(), *this, &StartGameLayer::touchSelectTab);
        if (!tab) continue;
        tab->setTag(i);
        // The dim tab is the chosen one, and page 0 is shown first, so tab 1 starts dim. Tags
        // count from 1, pages and m_btnTabs from 0.
        tab->setBright(i != 1);
        m_btnTabs[i - 1] = tab;
    }
    bindClick(*m_pnlStartGame, "btnClose", *this, &StartGameLayer::touchClose);
    bindClick(*m_pnlStartGame, "btnLoginFb", *this, &StartGameLayer::touchLoginFb);
    bindClick(*m_pnlStartGame, "btnVote", *this, &StartGameLayer::touchVote);
    bindClick(*m_pnlStartGame, "btnLike", *this, &StartGameLayer::touchLike);
}

void StartGameLayer::touchSelectTab(Widget* sender) {
    const int tag = sender ? sender->getTag() : 0;
    if (tag < 1 || tag > kTabCount) return;
    for (const auto& tab : m_btnTabs)
        if (tab) tab->setBright(tab.get() != sender);
    if (m_pgvStartGame) m_pgvStartGame->scrollToPage(static_cast<size_t>(tag - 1));
}

void StartGameLayer::touchClose() {
    removeFromParent();
}

void StartGameLayer::touchLoginFb() {
    // The event goes out first, so nothing of this layer is used after it has left its parent.
    engine::EventDispatcher::instance().dispatchCustomEvent(events::kEventLogin, "3");
    removeFromParent();
}

void StartGameLayer::touchVote() {
    openInBrowser(voteAddress());
}

void StartGameLayer::touchLike() {
    openInBrowser(config::text({"fbEvent"}));
}

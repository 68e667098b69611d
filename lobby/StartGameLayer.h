// The first-start page: a paged introduction shown over the lobby, with tabs for its pages and
// buttons to log in with Facebook, rate the application in the store, like the Facebook event
// page, and close.
#pragma once

#include <array>
#include <memory>

#include "engine/scene/Node.h"
#include "engine/ui/Widget.h"

namespace engine::ui {
class PageView;
}

class StartGameLayer : public engine::Node {
public:
    static constexpr const char* kLayout = "LayerStartGame.csb";
    static constexpr int kTabCount = 3;

    static std::shared_ptr<StartGameLayer> create();

    // Shows page (tag - 1) and dims its tab; the other tabs turn bright.
    void touchSelectTab(engine::ui::Widget* sender);
    void touchClose();
    // Dispatches "EventLogin" with "3" for the opener to start the Facebook login, then closes.
    void touchLoginFb();
    // Opens the application's page in the store's web site.
    void touchVote();
    // Opens the Facebook event page of the configuration.
    void touchLike();

private:
    void build();

    std::shared_ptr<engine::ui::Widget> m_pnlStartGame;
    std::shared_ptr<engine::ui::PageView> m_pgvStartGame;
    std::array<std::shared_ptr<engine::ui::Widget>, kTabCount> m_btnTabs;
};

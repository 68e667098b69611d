// What every screen does with its layout: load it, find its panel, give buttons touch handlers that
// reach the screen only while it lives, and build the portal forms' edit boxes.
#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "app/Sound.h"
#include "engine/base/Log.h"
#include "engine/base/WeakSelf.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Widget.h"

// Loads `layout` as a child of `screen` at `zOrder` (with `tag`, when one is given, in place of the
// layout's own) and returns its top panel named `panelName`; null, logged, and nothing added, when
// the layout does not load or has no such panel.
std::shared_ptr<engine::ui::Widget> loadScreenPanel(engine::Node& screen, const char* layout,
                                                    const char* panelName, int zOrder = 0,
                                                    int tag = engine::Node::kInvalidTag);

// A touch callback that calls `handler` on `screen` while it lives. Weak on purpose: a widget may
// outlive its screen for the rest of a touch that removed both, and a screen must not keep itself
// alive through its own children.
template <class Screen>
engine::ui::Widget::TouchCallback weakTouch(Screen& screen, void (Screen::*handler)(engine::ui::Widget*,
                                                                                    engine::ui::TouchPhase)) {
    return engine::weakCall(screen, handler);
}

// The widget named `name` below `panel`, given the touch callback; null, logged, when missing.
std::shared_ptr<engine::ui::Widget> bindCallback(engine::ui::Widget& panel, const char* name,
                                                 engine::ui::Widget::TouchCallback callback);

// The widget named `name` below `panel`, given a weakTouch callback; null, logged, when missing.
template <class Screen>
std::shared_ptr<engine::ui::Widget> bindTouch(engine::ui::Widget& panel, const char* name, Screen& screen,
                                              void (Screen::*handler)(engine::ui::Widget*,
                                                                      engine::ui::TouchPhase)) {
    return bindCallback(panel, name, weakTouch(screen, handler));
}

// A button's click: when a touch on the widget ends, the click sound and then `handler` on `screen`,
// while the screen lives (weak, as weakTouch). A button whose handler plays no click sound, or
// plays it later, is bound with weakTouch instead; a screen that plays no sounds at all (the mini
// games) binds its buttons with bindSilentClick.
enum class ClickSound { Play, None };

template <class Screen, class Handler>
engine::ui::Widget::TouchCallback weakClick(Screen& screen, Handler handler,
                                            ClickSound sound = ClickSound::Play) {
    return [weak = engine::weakSelf(screen), handler, sound](engine::ui::Widget* sender,
                                                             engine::ui::TouchPhase phase) {
        if (phase != engine::ui::TouchPhase::Ended) return;
        const auto self = weak.lock();
        if (!self) return;
        if (sound == ClickSound::Play) playSound(1);
        if constexpr (std::is_invocable_v<Handler, Screen&, engine::ui::Widget*>) {
            ((*self).*handler)(sender);
        } else {
            ((*self).*handler)();
        }
    };
}

// The widget named `name` below `panel`, given a weakClick callback; null, logged, when missing.
template <class Screen, class Handler>
std::shared_ptr<engine::ui::Widget> bindClick(engine::ui::Widget& panel, const char* name, Screen& screen,
                                              Handler handler) {
    return bindCallback(panel, name, weakClick(screen, handler));
}

// The same without the click sound.
template <class Screen, class Handler>
std::shared_ptr<engine::ui::Widget> bindSilentClick(engine::ui::Widget& panel, const char* name,
                                                    Screen& screen, Handler handler) {
    return bindCallback(panel, name, weakClick(screen, handler, ClickSound::None));
}

// An edit box of the portal forms standing in for `placeholder`: nine-slice `background`,
// "fonts/UTM Swiss Condensed.ttf" at 23 for text and placeholder, text in `textColor` (black on the
// light backgrounds, white on the dark ones), single line, return key Done, masked entry when
// `password` and sensitive plain text otherwise, at most `maxLength` characters (0: no limit). It is
// added to the placeholder's parent.
std::shared_ptr<engine::ui::EditBox> createFormEditBox(engine::ui::Widget& placeholder,
                                                       const std::string& background,
                                                       const std::string& placeholderText, bool password,
                                                       int maxLength = 0,
                                                       engine::Color3B textColor = engine::Color3B::black());

// A form box's text; empty when the form has no such box (its placeholder was missing).
std::string textOf(const std::shared_ptr<engine::ui::EditBox>& box);

// The same box over the placeholder named `placeholderName` below `panel`; null, logged, when the
// panel has no such widget.
std::shared_ptr<engine::ui::EditBox> createFormEditBoxIn(engine::ui::Widget& panel,
                                                         const char* placeholderName,
                                                         const std::string& background,
                                                         const std::string& placeholderText, bool password,
                                                         int maxLength = 0);

// The slot screen headless: pushed over the fixture's scene for a room, hub messages handed to it as
// the "GameNotify" texts the hub client would dispatch, results written from a few fields, and
// readers for its labels, its win layers and the frames they show.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/BuildSettings.h"
#include "app/Events.h"
#include "app/Session.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Text.h"
#include "slot/RodEvedLayer.h"
#include "support/ScreenTest.h"

namespace slottest {

// A spin result object as the hub and the try-play host send it.
struct Result {
    int64_t balance = 1000000;
    int64_t jackpot = 500000;
    int freeSpins = 0;
    bool isJackpot = false;
    std::vector<int> slots = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3};
    std::vector<std::pair<int, std::vector<int>>> lines{};  // LineID and its cells
    int64_t win = 0;
    int bonusMultiplier = 0;  // 0: no bonus
    int64_t bonusPrize = 0;
    std::string freeLines{};  // "Lines" of an interrupted series (join)
    int totalLine = 0;

    std::string json() const {
        std::string out = "{\"SpinData\":{\"Jackpot\":" + std::to_string(jackpot) +
                          ",\"Balance\":" + std::to_string(balance) +
                          ",\"TotalFreeSpin\":" + std::to_string(freeSpins) + ",\"Lines\":\"" + freeLines +
                          "\",\"IsJackpot\":" + (isJackpot ? "true" : "false") + ",\"SlotsData\":[";
        for (size_t i = 0; i < slots.size(); ++i)
            out += (i ? "," : "") + std::to_string(slots[i]);
        out += "],\"PrizesData\":[";
        for (size_t i = 0; i < lines.size(); ++i) {
            out +=
                std::string(i ? "," : "") + "{\"LineID\":" + std::to_string(lines[i].first) + ",\"Items\":[";
            for (size_t c = 0; c < lines[i].second.size(); ++c)
                out += std::string(c ? "," : "") + "\"" + std::to_string(lines[i].second[c]) + "\"";
            out += "]}";
        }
        out += "],\"TotalPrizeValue\":" + std::to_string(win) + "},\"BonusGame\":";
        if (bonusMultiplier > 0)
            out += "{\"GoldMinerData\":\"x" + std::to_string(bonusMultiplier) +
                   "\",\"PrizeValue\":" + std::to_string(bonusPrize) +
                   ",\"StartBonus\":" + std::to_string(bonusMultiplier) + "}";
        else
            out += "{\"GoldMinerData\":null,\"PrizeValue\":0,\"StartBonus\":0}";
        return out + ",\"TotalLine\":" + std::to_string(totalLine) + "}";
    }
};

// One hub invocation of a client method, as the server frames it.
inline std::string hubMessage(const std::string& method, const std::string& argument) {
    return "{\"C\":\"d-1\",\"M\":[{\"H\":\"gameHub\",\"M\":\"" + method + "\",\"A\":[" + argument + "]}]}";
}

class RodEvedTest : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        BuildSettings settings;
        settings.statisticsHost = server.url("");
        installBuildSettings(settings);
        g_lTotalBit = 1000000;
    }

    void TearDown() override {
        installBuildSettings(BuildSettings{});
        ScreenTest::TearDown();
    }

    // The slot screen of the room, pushed and running.
    std::shared_ptr<RodEvedLayer> open(int roomType) {
        g_nTypeRoom = roomType;
        auto slotScene = RodEvedLayer::createScene();
        engine::Director::instance().pushScene(slotScene);
        return std::dynamic_pointer_cast<RodEvedLayer>(slotScene->getChildren().front());
    }

    static void notify(const std::string& text) {
        engine::EventDispatcher::instance().dispatchCustomEvent(events::kGameNotify, text);
    }
    static void deliver(const Result& result) { notify(hubMessage("resultSpin", result.json())); }

    static std::string label(const RodEvedLayer& screen, const std::string& name) {
        return dynamic_cast<engine::ui::Text&>(widget(screen, name)).getString();
    }

    // The frame names of every sprite on the win layers, in draw order.
    static std::vector<std::string> winFrames(const RodEvedLayer& screen) {
        std::vector<std::string> frames;
        for (const auto& layer : screen.getMainPanel()->getChildren()) {
            if (layer->getTag() != RodEvedLayer::kTagWinLayer) continue;
            for (const auto& child : layer->getChildren())
                if (auto sprite = std::dynamic_pointer_cast<engine::Sprite>(child))
                    frames.push_back(sprite->getDisplayFrameName());
        }
        return frames;
    }

    static int winLayerCount(const RodEvedLayer& screen) {
        int count = 0;
        for (const auto& child : screen.getMainPanel()->getChildren())
            count += child->getTag() == RodEvedLayer::kTagWinLayer;
        return count;
    }

    int effectCount(const std::string& path) const {
        int count = 0;
        for (const auto& effect : sounds->effects())
            count += effect == path;
        return count;
    }
};

}  // namespace slottest

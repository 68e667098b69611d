// The lobby's jackpot values: the labels "lbJackpot1", "lbJackpot2", ... of the home screen's root
// panel, filled from the jackpot service named by the configuration. The first request leaves when
// the configuration is applied; each answer fills the labels and starts a 1 s timer on the screen
// whose second tick asks again, so the next request leaves about 2 s after the answer. A failed
// request leaves the game and ends the polling. Owned by the home screen, which receives the
// replies.
#pragma once

#include <memory>
#include <string>

namespace engine {
class HttpResponse;
}

class HomeLayer;

class JackpotBoard {
public:
    explicit JackpotBoard(HomeLayer& screen) : m_screen(screen) {}
    JackpotBoard(const JackpotBoard&) = delete;
    JackpotBoard& operator=(const JackpotBoard&) = delete;

    // Timer tick: the request leaves on the tick that finds the countdown at 1, and the timer
    // stops until its answer.
    void updateJackpot(double dt);
    void onJackpotReply(std::shared_ptr<engine::HttpResponse> response);
    // The reply text "|1000|25000|...": the k-th number of it in "lbJackpot<k>", as a dotted number.
    void setJackpots(const std::string& text);

private:
    HomeLayer& m_screen;
    int m_nJackpotCountdown = 1;  // ticks left before the next jackpot request
};

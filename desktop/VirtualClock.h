// Virtual time for headless runs (--fast): frames follow each other as fast as the machine goes,
// but time never outruns the network. While exchanges are in flight a frame takes no time (their
// replies are still delivered), until they have held time still for `patience` real seconds;
// time then goes on until the network is idle again.
#pragma once

#include <cstddef>

class VirtualClock {
public:
    explicit VirtualClock(double patienceSeconds) : m_patience(patienceSeconds) {}

    // How much of `wanted` seconds the next frame may take: all of it, or 0 while the network
    // holds time. `inFlight` is the network's count of exchanges under way, `now` the real clock
    // in seconds.
    double allow(double wanted, size_t inFlight, double now);
    // Whether the network has held time longer than the patience, in the current stall.
    bool isPatienceOut() const { return m_patienceOut; }

private:
    double m_patience;
    double m_stallStart = -1;  // real time the current stall began; < 0 when the network is idle
    bool m_patienceOut = false;
};

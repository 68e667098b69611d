/*
 * Holds or grants each frame's time from two fields kept between calls, the stall's start and the
 * spent patience, both reset by an idle call.
 */
#include "desktop/VirtualClock.h"

#include "engine/base/Log.h"

double VirtualClock::allow(double wanted, size_t inFlight, double now) {
    if (inFlight == 0) {
        m_stallStart = -1;
        m_patienceOut = false;
        return wanted;
    }
    if (m_patienceOut) return wanted;
    if (m_stallStart < 0) m_stallStart = now;
    if (now - m_stallStart < m_patience) return 0;
    engine::log("vantor: the network is still busy after %.0f s; game time goes on", m_patience);
    m_patienceOut = true;
    return wanted;
}

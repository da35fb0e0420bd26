#include "capture/LiveViewAutoStart.h"

#include <utility>

void LiveViewAutoStart::connectionLost(bool liveViewOn) {
    // A second loss before the camera is back keeps what the first knew.
    m_resume = m_resume || liveViewOn;
}

void LiveViewAutoStart::switchedByHand() {
    m_resume = false;
    m_startupSettled = true;
}

bool LiveViewAutoStart::cameraReady(bool firstLoading, bool startupPreference, bool liveViewOn) {
    const bool resume = std::exchange(m_resume, false);
    if (liveViewOn || (!resume && (!firstLoading || !startupPreference || m_startupSettled)))
        return false;
    m_startupSettled = true;
    return true;
}

#pragma once

// When live view starts without a click: once the camera is ready during the
// run's first loading, if the "Liveview at startup" preference asks for it
// (the workspace appears before the camera answers, so its own start-up
// check finds the switch disabled), and after a reconnection, if live view
// ran until the camera was lost. A switch by hand settles both: what the
// photographer chose stands. Widget-free; the workspace feeds it.
class LiveViewAutoStart {
public:
    // The camera is no longer usable; `liveViewOn`: live view ran until now.
    void connectionLost(bool liveViewOn);
    // The photographer switched live view on or off.
    void switchedByHand();
    // A connection ended with the camera ready. True: start live view now.
    bool cameraReady(bool firstLoading, bool startupPreference, bool liveViewOn);

    bool resumePending() const { return m_resume; }

private:
    bool m_resume = false;
    bool m_startupSettled = false;
};

#pragma once

#include <QMutex>
#include <QString>

#include <atomic>

// Run-time flags of the application object that the device link never reads
// (those live in RunFlags). Read from the mode monitor's thread too, hence
// atomic.
class AppState {
public:
    static AppState& sharedInstance();

    static constexpr long kDefaultFeatureMode = 101;

    // A mode monitor loop runs somewhere in the process.
    bool modeMonitorProcessing() const { return m_modeMonitorProcessing.load(); }
    void setModeMonitorProcessing(bool value) { m_modeMonitorProcessing.store(value); }
    // Claims the flag; false when a loop already holds it. Testing and
    // setting in one step keeps two quick starts from both running a loop.
    bool claimModeMonitor() {
        bool expected = false;
        return m_modeMonitorProcessing.compare_exchange_strong(expected, true);
    }

    // True from launch until the workspace has loaded the camera properties.
    bool isFirstLoading() const { return m_isFirstLoading.load(); }
    void setIsFirstLoading(bool value) { m_isFirstLoading.store(value); }
    // Live view was on when the workspace was left.
    bool isLiveViewShow() const { return m_isLiveViewShow.load(); }
    void setIsLiveViewShow(bool value) { m_isLiveViewShow.store(value); }
    // The application's chosen shooting program.
    long featureMode() const { return m_featureMode.load(); }
    void setFeatureMode(long value) { m_featureMode.store(value); }

    // The connection screen found another camera model than the one it saw
    // before; the settings-list reload clears it.
    bool cameraChanged() const { return m_cameraChanged.load(); }
    void setCameraChanged(bool value) { m_cameraChanged.store(value); }
    // The camera model the connection screen saw last.
    QString currentCameraModel() const;
    void setCurrentCameraModel(const QString& model);
    // Records `model` as the one now connected: the first model seen, or the
    // same one again, leaves cameraChanged false; another one sets it.
    void noteConnectedCameraModel(const QString& model);

private:
    AppState() = default;
    std::atomic<bool> m_modeMonitorProcessing{false};
    std::atomic<bool> m_isFirstLoading{true};
    std::atomic<bool> m_isLiveViewShow{false};
    std::atomic<long> m_featureMode{kDefaultFeatureMode};
    std::atomic<bool> m_cameraChanged{false};
    mutable QMutex m_modelMutex;
    QString m_currentCameraModel;
};

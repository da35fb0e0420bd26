#pragma once

#include <atomic>

// Run-time flags that the application object owns and the device link reads
// from its own thread. Kept below the link so that no two libraries depend on
// each other; the application object's accessors forward here.
class RunFlags {
public:
    static RunFlags& sharedInstance();

    // A list of new camera files is being handled; reply headers with the
    // event flag raise no new-event notification meanwhile.
    bool isPushDownloadImageList() const { return m_pushDownload.load(); }
    void setIsPushDownloadImageList(bool value) { m_pushDownload.store(value); }

    // 0 no box, 1 box without usable camera, 2 camera identified and usable.
    long currConnStatus() const { return m_connStatus.load(); }
    void setCurrConnStatus(long value) { m_connStatus.store(value); }

private:
    RunFlags() = default;
    std::atomic<bool> m_pushDownload{false};
    std::atomic<long> m_connStatus{0};
};

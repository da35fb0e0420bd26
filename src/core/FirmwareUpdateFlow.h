#pragma once

#include "base/RetryPolicy.h"
#include "base/RunToken.h"
#include "core/Countdown.h"
#include "core/FirmwareDecision.h"
#include "core/FirmwareFiles.h"
#include "link/ZunoError.h"

#include <QObject>
#include <QString>
#include <optional>

// The box firmware update as a state machine: read the box's version (and
// device version) afresh, pick the build, check the files, MD5 check, upload,
// count down while the box restarts, then read the version again and report
// "complete" only when the box runs the new version. One update at a time;
// every step starts from the previous step's completion, on this object's
// thread, and a step of an abandoned run changes nothing (RunToken).
class FirmwareUpdateFlow : public QObject {
    Q_OBJECT
public:
    enum class State {
        Idle,
        ReadingVersion,
        ReadingDeviceVersion,
        Checking,
        Uploading,
        CountingDown,
        Verifying,
        Done,
        Failed,
    };
    Q_ENUM(State)

    enum class Outcome {
        Complete,   // the box reports the carried version
        NotUpdated, // the box came back with another version, or not at all
        UpToDate,   // the box already runs the carried version; nothing sent
        Refused,    // a file check failed; nothing sent but version reads
        Failed,     // a command failed, or no build fits the device version
    };
    Q_ENUM(Outcome)

    // The builds that may be sent; a build left out is refused if the box
    // takes it.
    struct Files {
        std::optional<FirmwarePair> standard;
        std::optional<FirmwarePair> ad;
    };
    static Files bundledFiles();

    // Tries of the version read after the countdown: a box may need a little
    // longer than the countdown to answer again.
    static constexpr RetryPolicy kVerifyRetry = RetryPolicy::fixed(6, 5000);

    // `clock` times the countdown and the pauses between version reads.
    explicit FirmwareUpdateFlow(QObject* parent = nullptr, Clock& clock = Clock::system());
    ~FirmwareUpdateFlow() override;

    // False (and nothing changes) while an update runs. Every given pair is
    // checked first; a bad one ends the run as Refused before any request.
    bool start(const Files& files);
    bool isRunning() const;
    State state() const { return m_state; }

    // Tests shorten the countdown's step and the verify retries.
    void setCountdownStepMs(int stepMs) { m_countdown.setStepMs(stepMs); }
    void setVerifyRetryMs(int ms) { m_verifyRetry = kVerifyRetry.withDelay(ms); }

    // Details of the run so far.
    std::optional<FirmwareBuild> build() const { return m_build; }
    bool md5Checked() const { return m_md5Checked; }
    QString versionBefore() const { return m_versionBefore; }
    QString versionAfter() const { return m_versionAfter; }
    int secondsLeft() const { return m_countdown.remaining(); }
    int countdownTotal() const { return m_countdown.total(); }
    // What went wrong (Failed): the box's error text or a description.
    QString failureText() const { return m_failureText; }
    // The link's error when a command failed (no box reachable, or the box's
    // error reply); nothing when the flow itself refused to go on.
    OptionalError failureError() const { return m_failureError; }
    // The failure text for a version or device version that no build may be
    // chosen from; `text` is shown inert.
    static QString unreadableVersionText(const QString& text);
    FirmwareFileProblem fileProblem() const { return m_fileProblem; }

Q_SIGNALS:
    void stateChanged(FirmwareUpdateFlow::State state);
    void runningChanged(bool running);
    void countdownTicked(int secondsLeft);
    void finished(FirmwareUpdateFlow::Outcome outcome);

private:
    void setState(State state);
    void finish(Outcome outcome);
    void fail(const QString& text);
    void fail(const ZunoError& error);
    void versionRead(const QString& version);
    void buildChosen(FirmwareBuild build, bool md5Check);
    void sendMd5();
    void upload();
    // Reads the version once more, after `failures` failed reads.
    void verify(int failures);

    State m_state = State::Idle;
    RunToken m_run;
    Clock& m_clock;
    Countdown m_countdown;
    Files m_files;
    std::optional<FirmwareBuild> m_build;
    bool m_md5Checked = false;
    QString m_versionBefore;
    QString m_versionAfter;
    QString m_failureText;
    OptionalError m_failureError;
    FirmwareFileProblem m_fileProblem;
    RetryPolicy m_verifyRetry = kVerifyRetry;
};

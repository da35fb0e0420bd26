#pragma once

#include "base/Clock.h"
#include "base/RunToken.h"
#include "link/ZunoError.h"
#include "programs/ShootingProgram.h"

#include <QString>
#include <QStringList>
#include <optional>

// A series of pictures with the lens focus driven by a fixed step between
// them: picture, 3 s, focus drive, 0.5 s, picture, ... and after the last
// picture 3 s more, then live view is ended. Live view is started first,
// except on the Nikon bodies that cannot shoot from it.
class FocusStackingProgram : public ShootingProgram {
    Q_OBJECT
public:
    enum class State {
        Idle,
        StartingLiveView, // live-view start out
        Shooting,         // a picture out
        Waiting,          // the pause after a picture or a drive
        Driving,          // the focus drive out
        Finishing,        // live-view end out; `ended` follows its reply
    };
    Q_ENUM(State)

    static constexpr int kMinShots = 1;
    static constexpr int kMaxShots = 9;
    static constexpr qint64 kAfterPictureMs = 3000;
    static constexpr qint64 kAfterDriveMs = 500;

    // The step menu in its order: "+3", "+2", "+1", "-1", "-2", "-3".
    static const QStringList& stepTexts();
    // A step text read as its signed number; nothing for any other text.
    static std::optional<int> parseStep(const QString& text);
    // The drive index of a step: -a - 1 below zero, a + 3 above.
    static int driveIndex(int step);
    // What the focus drive sends: the index on Canon, the drive amount of
    // that index on Nikon.
    static long driveValue(int step, bool nikon);
    // Whether a series on this camera starts live view first.
    static bool startsLiveView(const QString& model, bool nikon);

    explicit FocusStackingProgram(Clock& clock = Clock::system(), QObject* parent = nullptr);

    // Starts a series of `shots` pictures (1 to 9) stepping the focus by
    // `step` (±1 to ±3) between them, on the camera the link knows now. False,
    // and nothing sent, while a series runs (including its finish) or for
    // values out of range.
    bool start(int shots, int step);

    bool isRunning() const override { return m_state != State::Idle; }
    // Stops at the next step: a picture already under way, or whose drive was
    // sent, is still taken; then the series finishes as a completed one does.
    // Sends nothing by itself; ignored while idle or finishing.
    void requestStop() override;
    // "Shot 2 of 5" while a series runs; empty when idle.
    QString progressText() const override;

    State state() const { return m_state; }
    // The number of the picture under way or last started (0 before the
    // first), and the count of the running or last series.
    int currentShot() const { return m_currentShoot; }
    int plannedShots() const { return m_planned; }
    bool stopRequested() const { return m_stopRequested; }
    // The live-view end of the last finish failed: its error (the series'
    // end is told as it was; live view may still be on).
    OptionalError liveViewEndError() const { return m_liveViewEndError; }

signals:
    void stateChanged(FocusStackingProgram::State state);
    // Picture `number` of `planned` has been taken.
    void pictureTaken(int number, int planned);

private:
    void setState(State state);
    void nextStep(const RunToken::Ticket& ticket);
    void drive(const RunToken::Ticket& ticket, int picture);
    void takePicture(const RunToken::Ticket& ticket);
    void finish(const RunToken::Ticket& ticket, ProgramEnd::Kind kind, const QString& reason);

    Clock& m_clock;
    RunToken m_runs;
    State m_state = State::Idle;
    int m_planned = 0;
    int m_step = 0;
    bool m_nikon = false;
    int m_currentShoot = 0;
    int m_taken = 0;
    bool m_stopRequested = false;
    OptionalError m_liveViewEndError;
};

#pragma once

#include "base/Clock.h"
#include "base/RunToken.h"
#include "link/records/PropertyModel.h"
#include "link/runner/Completion.h"

#include <QObject>
#include <QTimer>
#include <functional>

// The status bar's readouts and their refresh: the steps one after another,
// each from the previous completion. A refresh asked for while one runs runs
// once more after it; a step whose reply never comes is given up after the
// silence limit, so a lost completion never freezes the readouts.
class ReadoutRefresh : public QObject {
    Q_OBJECT
public:
    enum class Step {
        ShutterSpeed,
        Aperture,
        CanonIso,
        NikonAutoIso,
        NikonIso,
        Compensation,
        Battery
    };

    struct Readouts {
        QString shutterSpeed;
        QString aperture;
        QString iso;
        QString exposureCompensation;
        QString batteryPicture;
        qint64 batteryLevel = 0;
    };

    using Fetch = std::function<void(Step, Completion<PropertyModel>)>;

    static constexpr int kPropertyRefreshDelayMs = 1000;

    // `clock` times the refresh after a property change.
    explicit ReadoutRefresh(QObject* parent = nullptr, Clock& clock = Clock::system());

    // The link's dedicated getters by default; tests may put others.
    void setFetch(Fetch fetch) { m_fetch = std::move(fetch); }
    // How long a step may stay unanswered (the link's silence limit and a
    // margin by default).
    void setSilenceLimitMs(int ms) { m_silenceLimitMs = ms; }
    // The text shown for automatic ISO (the localized "Auto").
    void setAutoText(const QString& text) { m_autoText = text; }

    void refresh();
    // While the workspace is shown: a refresh every `periodMs`, and one
    // `delayMs` after each "NotificationPropertyRefresh" and each value the
    // window set or read anew (several close together make one refresh).
    void startFollowing(int periodMs = 180000, int delayMs = kPropertyRefreshDelayMs);
    void stopFollowing();
    // Not connected: "N/A" everywhere and the empty battery.
    void showDisconnected();

    bool isRefreshing() const { return m_refreshing; }
    const Readouts& readouts() const { return m_readouts; }
    // The first read of the last refresh that failed, its readout shown as
    // N/A; nothing when every read succeeded. A table miss is not a failure:
    // that camera has no such readout.
    OptionalError failure() const { return m_failure; }

    static Fetch linkFetch();

Q_SIGNALS:
    void readoutsChanged();
    // A refresh ended; `completed` is false when a step was given up.
    void refreshEnded(bool completed);

private:
    void run(Step step, const RunToken::Ticket& ticket);
    void stepDone(Step step, std::optional<PropertyModel> reply, OptionalError error);
    void finish(bool completed);

    Fetch m_fetch;
    int m_silenceLimitMs;
    QString m_autoText = QStringLiteral("Auto");
    Readouts m_readouts;
    OptionalError m_failure;
    bool m_refreshing = false;
    bool m_again = false;
    RunToken m_runs;
    QTimer m_watchdog;
    QTimer m_period;
    Clock& m_clock;
    QMetaObject::Connection m_propertyRefresh;
    QMetaObject::Connection m_valueChanged;
    RunToken m_delayed; // the one refresh waiting after changes
    bool m_delayPending = false;
};

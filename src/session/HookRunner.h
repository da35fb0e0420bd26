#pragma once

#include "base/Clock.h"
#include "base/RunToken.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

// Runs the session's command for each new file, one at a time, the later
// files queued. The command is a program and fixed arguments, started
// without a shell: the file's path and the session's values, which come
// partly from the camera, reach it only as environment variables
// (ZUNO_FILE, ZUNO_SESSION, ...), so no name can become a command. Its
// output goes to the log a line at a time as it comes; a run past the time
// limit is killed. Nothing here waits: the caller hears of each end through
// `hookFinished`.
class HookRunner : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultLimitMs = 60'000;
    // A run's output beyond this is read and dropped, not logged.
    static constexpr int kMaxLoggedLines = 200;

    struct Job {
        QStringList command; // program, then arguments
        QMap<QString, QString> environment;
        QString file;
    };

    explicit HookRunner(QObject* parent = nullptr, Clock& clock = Clock::system());
    ~HookRunner() override;

    void setLimitMs(int ms) { m_limitMs = ms; }
    void enqueue(Job job);
    // Runs waiting or under way.
    int pending() const { return int(m_queue.size()) + (m_process ? 1 : 0); }

signals:
    // `failure`: empty when the command ended with status 0, else why not
    // ("exit status 3", "killed after 60 s", "could not be started: ...").
    void hookFinished(const QString& file, const QString& failure);
    // The queue is empty and nothing runs.
    void idle();

private:
    void startNext();
    void readOutput();
    void end(const QString& failure);

    Clock& m_clock;
    int m_limitMs = kDefaultLimitMs;
    QList<Job> m_queue;
    std::unique_ptr<QProcess> m_process;
    Job m_current;
    QByteArray m_partialLine;
    int m_loggedLines = 0;
    bool m_timedOut = false;
    RunToken m_token;
};

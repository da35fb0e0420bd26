/*
 * Works through a queue of commands with one QProcess per run, driven by signals and a clock
 * callback instead of blocking calls. `enqueue` starts a job when no process exists. Whichever way
 * a run finishes (no program, failed start, exit or kill), it goes through `end`, which reports it
 * and calls `startNext`, and an empty queue there gives `idle`.
 */
#include "session/HookRunner.h"

#include <QLoggingCategory>
#include <QProcessEnvironment>

namespace {
Q_LOGGING_CATEGORY(lcHook, "zuno.hook", QtInfoMsg)
// A line longer than this is logged cut, so one endless line cannot grow
// without bound.
constexpr qsizetype kMaxLineBytes = 4096;
} // namespace

HookRunner::HookRunner(QObject* parent, Clock& clock)
    : QObject(parent)
    , m_clock(clock) {}

HookRunner::~HookRunner() {
    if (m_process) {
        // Disconnected before the kill, so that the dying process cannot call back into an object
        // under destruction. Jobs still queued are dropped without a `hookFinished`.
        m_process->disconnect(this);
        m_process->kill();
    }
}

void HookRunner::enqueue(Job job) {
    m_queue.append(std::move(job));
    if (!m_process)
        startNext();
}

void HookRunner::startNext() {
    if (m_queue.isEmpty()) {
        emit idle();
        return;
    }
    m_current = m_queue.takeFirst();
    if (m_current.command.isEmpty() || m_current.command.first().isEmpty()) {
        end(QStringLiteral("no command"));
        return;
    }
    m_partialLine.clear();
    m_loggedLines = 0;
    m_timedOut = false;
    m_process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Inserted over the system's variables, so the job's value wins where both have the same name.
    for (auto it = m_current.environment.cbegin(); it != m_current.environment.cend(); ++it)
        environment.insert(it.key(), it.value());
    m_process->setProcessEnvironment(environment);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // Nothing is ever written to it: a command that reads its input ends
    // there instead of waiting for its time limit.
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setProgram(m_current.command.first());
    m_process->setArguments(m_current.command.mid(1));
    connect(m_process.get(), &QProcess::readyRead, this, &HookRunner::readOutput);
    connect(m_process.get(), &QProcess::finished, this,
            [this](int code, QProcess::ExitStatus status) {
                // Takes what arrived since the last `readyRead`. The time limit is tested before
                // the exit status because a killed process also reports CrashExit.
                readOutput();
                if (m_timedOut)
                    end(QStringLiteral("killed after %1 s").arg(m_limitMs / 1000.0));
                else if (status == QProcess::CrashExit)
                    end(QStringLiteral("ended by a signal"));
                else
                    end(code == 0 ? QString() : QStringLiteral("exit status %1").arg(code));
            });
    // A failed start is not followed by `finished`, so it must end the run here. After a crash
    // `finished` does come, and acting on both would end the run twice.
    connect(m_process.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            end(QStringLiteral("could not be started: %1").arg(m_process->errorString()));
    });
    // `end` cancels the token, so the limit of a run that finished after 2 s does nothing when it
    // fires at 60 s, instead of killing a later command.
    const RunToken::Ticket ticket = m_token.begin();
    m_clock.after(m_limitMs, this, [this, ticket] {
        if (!ticket.isCurrent() || !m_process)
            return;
        // Its end comes as for any other run, without waiting here.
        m_timedOut = true;
        m_process->kill();
    });
    qCInfo(lcHook).noquote() << "Running" << m_current.command.join(u' ') << "for"
                             << m_current.file;
    m_process->start();
}

void HookRunner::readOutput() {
    if (!m_process)
        return;
    m_partialLine += m_process->readAll();
    qsizetype start = 0;
    // With "ab\ncd" pending, "ab" is logged, `start` becomes 3 and "cd" waits for the next read.
    for (qsizetype nl; (nl = m_partialLine.indexOf('\n', start)) >= 0; start = nl + 1) {
        if (m_loggedLines < kMaxLoggedLines)
            qCInfo(lcHook).noquote()
                << QString::fromUtf8(m_partialLine.mid(start, qMin(nl - start, kMaxLineBytes)));
        else if (m_loggedLines == kMaxLoggedLines)
            qCInfo(lcHook) << "Further output of the command is not logged";
        ++m_loggedLines;
    }
    m_partialLine.remove(0, start);
    if (m_partialLine.size() > kMaxLineBytes)
        m_partialLine.truncate(kMaxLineBytes);
}

void HookRunner::end(const QString& failure) {
    if (!m_partialLine.isEmpty() && m_loggedLines < kMaxLoggedLines)
        qCInfo(lcHook).noquote() << QString::fromUtf8(m_partialLine);
    m_partialLine.clear();
    m_token.cancel();
    if (m_process) {
        // Without this a late signal of the old process could end the next run.
        m_process->disconnect(this);
        // Deleted later: this may run inside one of its own signals.
        m_process.release()->deleteLater();
    }
    if (!failure.isEmpty())
        qCWarning(lcHook).noquote() << "The command for" << m_current.file << "failed:" << failure;
    emit hookFinished(m_current.file, failure);
    startNext();
}

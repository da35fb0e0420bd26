#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QProcess;

// zuno-cli run as a photographer's script runs it: a separate process with a
// throwaway home, its exit status, stdout and stderr.
class CliProcess {
public:
    struct Run {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
        // stdout read as the object a --json run prints.
        QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
    };

    CliProcess();

    // stdin gets `input` and is then closed.
    Run run(const QStringList& arguments, const QByteArray& input = {}) const;
    // The same with --json against the box on this loopback port.
    Run runJsonAgainst(quint16 port, const QStringList& arguments) const;
    // That run with a file-size limit (RLIMIT_FSIZE) of `bytes`, as
    // `prlimit --fsize` sets one.
    Run runJsonLimited(quint16 port, const QStringList& arguments, qint64 bytes) const;
    // A one-frame time-lapse job started on that box and followed until
    // the box reports it ended; false when either step fails.
    bool runOneFrameJob(quint16 port) const;
    // Several runs at the same time, each given `input` on stdin, which is
    // then closed; results in the same order. This thread's event loop runs
    // meanwhile, so a server on it accepts.
    QList<Run> runTogether(const QList<QStringList>& argumentLists,
                           const QByteArray& input = {}) const;

    // A run left going (stdin open), for a test that signals it meanwhile.
    std::unique_ptr<QProcess> start(const QStringList& arguments) const;
    // Reads `process`'s stdout into `out` until it holds `text` or the
    // process ends; false when neither happened within `timeoutMs`.
    static bool waitForOutput(QProcess& process, QByteArray& out, const QByteArray& text,
                              int timeoutMs);
    // Ctrl+C: SIGINT to the running process; false when it could not be sent.
    static bool interrupt(const QProcess& process);

    // Every later run sees `name` set to `value` in its environment.
    void setVariable(const QString& name, const QString& value) { m_variables[name] = value; }

    // The throwaway home the process sees (HOME, XDG folders).
    QString home() const { return m_home.path(); }
    QString homePath(const QString& name) const { return m_home.filePath(name); }

private:
    void prepare(QProcess& process) const;

    QTemporaryDir m_home;
    QHash<QString, QString> m_variables;
};

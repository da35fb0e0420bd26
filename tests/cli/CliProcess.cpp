/*
 * Launches the program at ZUNO_CLI_PATH as a child process and hands back its exit code, stdout
 * and stderr. Each launch passes through prepare() first, so the children of one object share a
 * temporary home and the variables set by the test, and what one run stores there the next can
 * read. The single runs block this thread without turning its event loop; runTogether() turns it
 * while it waits. A run that overstays its limit there ends the whole test program through qFatal.
 */
#include "CliProcess.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <qtestsupport_core.h>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {
// Covers a whole runTogether() batch, not each process in it.
constexpr int kRunLimitMs = 150000;
} // namespace

CliProcess::CliProcess() = default;

// Call it before start(): QProcess hands the environment over at launch, so later changes do not
// reach the child.
void CliProcess::prepare(QProcess& process) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Its preferences, caches and catalogue land in the throwaway home.
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    // What it logs follows its options, not the caller's own logging rules.
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    // Applied last, so a variable set by the test wins over the ones above and can even bring
    // QT_LOGGING_RULES back.
    for (auto it = m_variables.cbegin(); it != m_variables.cend(); ++it)
        env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
}

CliProcess::Run CliProcess::run(const QStringList& arguments, const QByteArray& input) const {
    QProcess process;
    prepare(process);
    process.start(QString::fromUtf8(ZUNO_CLI_PATH), arguments);
    process.write(input);
    // The channel closes once the buffered input is written; the child then reads end of file
    // instead of waiting for more.
    process.closeWriteChannel();
    // Also false when the program could not be started, so a wrong path ends here with the same
    // message.
    if (!process.waitForFinished(60000))
        qFatal("zuno-cli did not finish");
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

CliProcess::Run CliProcess::runJsonAgainst(quint16 port, const QStringList& arguments) const {
    return run(QStringList{QStringLiteral("--box"), QStringLiteral("127.0.0.1:%1").arg(port),
                           QStringLiteral("--json")} +
               arguments);
}

CliProcess::Run CliProcess::runJsonLimited(quint16 port, const QStringList& arguments,
                                           qint64 bytes) const {
    QProcess process;
    prepare(process);
    // Runs in the child between fork and exec: the limit stays off the test program, and exec
    // keeps it for zuno-cli.
    process.setChildProcessModifier([bytes] {
        const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    process.start(QString::fromUtf8(ZUNO_CLI_PATH),
                  QStringList{QStringLiteral("--box"), QStringLiteral("127.0.0.1:%1").arg(port),
                              QStringLiteral("--json")} +
                      arguments);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        qFatal("zuno-cli did not finish");
    // exitCode() means something only after a normal exit, so death by a signal, such as SIGXFSZ
    // for a write past the limit, is reported as -1.
    return {process.exitStatus() == QProcess::CrashExit ? -1 : process.exitCode(),
            process.readAllStandardOutput(), process.readAllStandardError()};
}

bool CliProcess::runOneFrameJob(quint16 port) const {
    const QStringList add{QStringLiteral("timelapse"),  QStringLiteral("add"),
                          QStringLiteral("--delay"),    QStringLiteral("0"),
                          QStringLiteral("--frames"),   QStringLiteral("1"),
                          QStringLiteral("--interval"), QStringLiteral("1")};
    if (runJsonAgainst(port, add).exitCode != 0)
        return false;
    return QTest::qWaitFor(
        [&] {
            // A status run that fails counts as not ended yet, and the box is asked again.
            const Run status =
                runJsonAgainst(port, {QStringLiteral("timelapse"), QStringLiteral("status")});
            return status.exitCode == 0 && !status.json().value(QStringLiteral("running")).toBool();
        },
        10000);
}

// Returns without waiting for the launch. The caller owns the process, and destroying it while it
// runs kills it.
std::unique_ptr<QProcess> CliProcess::start(const QStringList& arguments) const {
    auto process = std::make_unique<QProcess>();
    prepare(*process);
    process->start(QString::fromUtf8(ZUNO_CLI_PATH), arguments);
    return process;
}

// `out` grows across reads, so a text that arrives in two pieces is still found. The end of the
// process gives true as well, so the caller checks which of the two happened.
bool CliProcess::waitForOutput(QProcess& process, QByteArray& out, const QByteArray& text,
                               int timeoutMs) {
    return QTest::qWaitFor(
        [&] {
            out += process.readAllStandardOutput();
            return out.contains(text) || process.state() == QProcess::NotRunning;
        },
        timeoutMs);
}

// Needs a process that is running: processId() is 0 otherwise, which kill() takes as the caller's
// own process group.
bool CliProcess::interrupt(const QProcess& process) {
    return ::kill(pid_t(process.processId()), SIGINT) == 0;
}

QList<CliProcess::Run> CliProcess::runTogether(const QList<QStringList>& argumentLists,
                                               const QByteArray& input) const {
    QEventLoop loop;
    std::vector<std::unique_ptr<QProcess>> processes;
    // Set to the full count before the first launch, so an early finish cannot bring it to zero
    // while others are still to start.
    qsizetype running = argumentLists.size();
    for (const QStringList& arguments : argumentLists) {
        auto process = std::make_unique<QProcess>();
        prepare(*process);
        QObject::connect(process.get(), &QProcess::finished, &loop, [&] {
            if (--running == 0)
                loop.quit();
        });
        process->start(QString::fromUtf8(ZUNO_CLI_PATH), arguments);
        if (!input.isEmpty())
            process->write(input);
        process->closeWriteChannel();
        processes.push_back(std::move(process));
    }
    // Bound to `loop`, so the timer dies with it when the batch is done in time.
    QTimer::singleShot(kRunLimitMs, &loop, [] { qFatal("zuno-cli did not finish"); });
    // With an empty list no finished signal would ever come to end exec().
    if (running > 0)
        loop.exec();
    QList<Run> runs;
    // Follows the order of launch, whichever process ended first.
    for (const auto& process : processes)
        runs.append({process->exitCode(), process->readAllStandardOutput(),
                     process->readAllStandardError()});
    return runs;
}

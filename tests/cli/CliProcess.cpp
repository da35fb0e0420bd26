#include "CliProcess.h"

#include <QProcess>

CliProcess::CliProcess() = default;

CliProcess::Run CliProcess::run(const QStringList& arguments, const QByteArray& input) const {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Its preferences, caches and catalogue land in the throwaway home.
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    process.setProcessEnvironment(env);
    process.start(QString::fromUtf8(ZUNO_CLI_PATH), arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        qFatal("zuno-cli did not finish");
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

CliProcess::Run CliProcess::runJsonAgainst(quint16 port, const QStringList& arguments) const {
    return run(QStringList{QStringLiteral("--box"), QStringLiteral("127.0.0.1:%1").arg(port),
                           QStringLiteral("--json")} +
               arguments);
}

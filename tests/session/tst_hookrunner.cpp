#include "LogCapture.h"
#include "base/Clock.h"
#include "session/HookRunner.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The command run for each new file: one at a time, its failures, its time
// limit and its output.
class HookRunnerTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // An executable shell script in the test's folder.
    QString script(const QString& name, const QByteArray& body) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n" + body) < 0)
            return {};
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QByteArray readAll(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Later files wait for the run before them; the values reach the command
    // as variables only, so a hostile name is never a shell line.
    void oneAtATimeWithTheValuesInItsEnvironment() {
        const QString record = m_dir.filePath(QStringLiteral("order"));
        const QString hook = script(QStringLiteral("order.sh"),
                                    "echo \"start $ZUNO_COUNTER $ZUNO_FILE\" >> \"$1\"\n"
                                    "sleep 0.05\necho \"end $ZUNO_COUNTER\" >> \"$1\"\n");
        HookRunner runner;
        QSignalSpy finished(&runner, &HookRunner::hookFinished);
        QSignalSpy idle(&runner, &HookRunner::idle);
        const QString hostile = QStringLiteral("$(touch %1/pwned);x.JPG").arg(m_dir.path());
        for (int i = 1; i <= 3; ++i)
            runner.enqueue({{hook, record},
                            {{QStringLiteral("ZUNO_COUNTER"), QString::number(i)},
                             {QStringLiteral("ZUNO_FILE"), hostile}},
                            QStringLiteral("file %1").arg(i)});
        QCOMPARE(runner.pending(), 3);
        QVERIFY(idle.wait(20000));
        QCOMPARE(finished.size(), 3);
        QCOMPARE(finished.at(2).at(0).toString(), QStringLiteral("file 3"));
        QCOMPARE(finished.at(2).at(1).toString(), QString());
        const QByteArray line = " " + hostile.toUtf8() + "\n";
        QCOMPARE(readAll(record),
                 "start 1" + line + "end 1\nstart 2" + line + "end 2\nstart 3" + line + "end 3\n");
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("pwned"))));
        QCOMPARE(runner.pending(), 0);
    }

    void failures_data() {
        QTest::addColumn<QByteArray>("body"); // empty: no such program
        QTest::addColumn<QString>("failure");
        QTest::newRow("exit status") << QByteArray("exit 3\n") << "exit status 3";
        QTest::newRow("signal") << QByteArray("kill -9 $$\n") << "ended by a signal";
        QTest::newRow("missing program") << QByteArray() << "could not be started";
    }

    // Each failure is told with its reason, and the next file's command
    // still runs.
    void failures() {
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        const QString hook = body.isEmpty() ? m_dir.filePath(QStringLiteral("missing"))
                                            : script(QStringLiteral("fail.sh"), body);
        const QString fine = script(QStringLiteral("fine.sh"), "exit 0\n");
        HookRunner runner;
        QSignalSpy finished(&runner, &HookRunner::hookFinished);
        QSignalSpy idle(&runner, &HookRunner::idle);
        runner.enqueue({{hook}, {}, QStringLiteral("a")});
        runner.enqueue({{fine}, {}, QStringLiteral("b")});
        QVERIFY(idle.wait(20000));
        QCOMPARE(finished.size(), 2);
        QVERIFY2(finished.at(0).at(1).toString().startsWith(failure),
                 qPrintable(finished.at(0).at(1).toString()));
        QCOMPARE(finished.at(1).at(1).toString(), QString());
    }

    // A command past its limit is killed; the clock, not the test, decides.
    void hangingCommandIsKilled() {
        const QString started = m_dir.filePath(QStringLiteral("started"));
        const QString hook = script(QStringLiteral("hang.sh"), "touch \"$1\"\nexec sleep 600\n");
        ManualClock clock;
        HookRunner runner(nullptr, clock);
        runner.setLimitMs(5000);
        QSignalSpy finished(&runner, &HookRunner::hookFinished);
        runner.enqueue({{hook, started}, {}, QStringLiteral("a")});
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(started), 20000);
        clock.advance(4999);
        QVERIFY(finished.isEmpty());
        clock.advance(1);
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.at(0).at(1).toString(), QStringLiteral("killed after 5 s"));
    }

    // A command that reads its input finds it empty and goes on; it never
    // waits for a file the application will not write.
    void inputIsEmpty() {
        const QString hook = script(QStringLiteral("input.sh"), "cat > /dev/null\n");
        ManualClock clock;
        HookRunner runner(nullptr, clock);
        QSignalSpy finished(&runner, &HookRunner::hookFinished);
        runner.enqueue({{hook}, {}, QStringLiteral("a")});
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.at(0).at(1).toString(), QString());
    }

    // A flood of output is read to its end (the command is never stalled on
    // a full pipe) but only its first lines are logged.
    void floodOfOutput() {
        const QString hook = script(QStringLiteral("flood.sh"), "seq 1 200000\necho last\n");
        LogCapture log;
        HookRunner runner;
        QSignalSpy finished(&runner, &HookRunner::hookFinished);
        runner.enqueue({{hook}, {}, QStringLiteral("a")});
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.at(0).at(1).toString(), QString());
        const QStringList lines = log.lines();
        QVERIFY(lines.contains(QStringLiteral("1")));
        QVERIFY(lines.contains(QStringLiteral("150")));
        qsizetype logged = 0;
        for (const QString& line : lines)
            logged +=
                line.endsWith(QStringLiteral("200000")) || line.endsWith(QStringLiteral("last"));
        QCOMPARE(logged, 0);
        QVERIFY(lines.size() <= HookRunner::kMaxLoggedLines + 5);
        QVERIFY(!lines.filter(QStringLiteral("Further output")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(HookRunnerTest)
#include "tst_hookrunner.moc"

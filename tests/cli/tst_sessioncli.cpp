// zuno-cli's sessions: `session show|set`, and the session, template and
// hook of the downloading commands. Run as a process against a simulated box
// in this process, in a throwaway home.
#include "CliProcess.h"
#include "sim/BoxSimulator.h"
#include "sim/BoxSimulatorHost.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <exiv2/exiv2.hpp>

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file under `folder`, relative to it, sorted.
QStringList filesUnder(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

QString xmpField(const QString& sidecar, const char* key) {
    Exiv2::XmpData xmp;
    if (Exiv2::XmpParser::decode(xmp, readAll(sidecar).toStdString()) != 0)
        return {};
    const auto found = xmp.findKey(Exiv2::XmpKey(key));
    return found == xmp.end() ? QString() : QString::fromStdString(found->toString());
}

} // namespace

class TestSessionCli : public QObject {
    Q_OBJECT

    std::unique_ptr<CliProcess> m_cli;
    BoxSimulatorHost m_host;
    quint16 m_port = 0;

    BoxSimulator* box() const { return m_host.simulator(); }
    CliProcess::Run run(const QStringList& arguments) {
        return m_cli->runJsonAgainst(m_port, arguments);
    }
    QStringList entries() {
        QStringList list;
        for (const QJsonValue& v : run({u"ls"_qs}).json().value(u"files"_qs).toArray())
            list << v.toString();
        return list;
    }
    // A hook script in the home that appends its ZUNO_ variables to `record`
    // and then runs `tail` (a status, a wait).
    QString hook(const QString& name, const QByteArray& tail = {}) {
        const QString path = m_cli->homePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write("#!/bin/sh\nenv | grep '^ZUNO_' | sort >> \"$1\"\necho -- >> \"$1\"\n" + tail);
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

private Q_SLOTS:
    void initTestCase() {
        m_port = m_host.start();
        QVERIFY(m_port != 0);
    }

    void init() {
        QVERIFY(box()->resetTo(u"canon"_qs));
        m_cli = std::make_unique<CliProcess>();
    }

    // set changes only what it names, making the session when it is new;
    // show prints it back; both go to the window's own store.
    void setAndShow() {
        const auto made = run({u"session"_qs, u"set"_qs, u"Studio"_qs, u"--name"_qs,
                               u"{session}/{counter:3}.{ext}"_qs, u"--creator"_qs, u"Ana"_qs,
                               u"--keywords"_qs, u"studio, spring,"_qs});
        QVERIFY2(made.exitCode == 0, made.err.constData());
        const auto changed =
            run({u"session"_qs, u"set"_qs, u"Studio"_qs, u"--caption"_qs, u"Look 4"_qs});
        QVERIFY2(changed.exitCode == 0, changed.err.constData());
        const auto shown = run({u"session"_qs, u"show"_qs, u"Studio"_qs});
        QCOMPARE(shown.exitCode, 0);
        const QJsonObject s = shown.json();
        QCOMPARE(s.value(u"template"_qs).toString(), u"{session}/{counter:3}.{ext}"_qs);
        QCOMPARE(s.value(u"creator"_qs).toString(), u"Ana"_qs);
        QCOMPARE(s.value(u"caption"_qs).toString(), u"Look 4"_qs);
        QCOMPARE(s.value(u"keywords"_qs).toArray(), (QJsonArray{u"studio"_qs, u"spring"_qs}));
        QCOMPARE(s.value(u"counter"_qs).toInt(), 1);
        QVERIFY(readAll(m_cli->homePath(u"config/ZUNO/ZUNO Remote.conf"_qs)).contains("Studio"));
    }

    void refusals_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("error");
        QTest::newRow("unknown session") << QStringList{u"session"_qs, u"show"_qs, u"None"_qs} << 1
                                         << QByteArray("no session named None");
        QTest::newRow("unknown token")
            << QStringList{u"session"_qs, u"set"_qs, u"S"_qs, u"--name"_qs, u"{lens}"_qs} << 2
            << QByteArray("Unknown token {lens}");
        QTest::newRow("show with options")
            << QStringList{u"session"_qs, u"show"_qs, u"S"_qs, u"--creator"_qs, u"x"_qs} << 2
            << QByteArray("session show takes only NAME");
        QTest::newRow("no verb") << QStringList{u"session"_qs} << 2
                                 << QByteArray("session needs show or set");
        QTest::newRow("template on download")
            << QStringList{u"download"_qs, u"x"_qs, u"--name"_qs, u"{counter:0}"_qs} << 2
            << QByteArray("{counter:N} needs N from 1 to 9");
    }
    void refusals() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, error);
        const auto result = run(arguments);
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2(result.err.contains(error), result.err.constData());
    }

    // The run's folder is the session folder; the counter moves on per file
    // and goes on in the next run; the session's metadata lands in sidecars
    // and the hook sees each file's values in its environment, last on the
    // command line.
    void downloadIntoTheSession() {
        QCOMPARE(run({u"session"_qs, u"set"_qs, u"Shoot"_qs, u"--creator"_qs, u"Ana"_qs}).exitCode,
                 0);
        const QString out = m_cli->homePath(u"out"_qs);
        const QString record = m_cli->homePath(u"record"_qs);
        const QStringList card = entries();
        const auto first =
            run({u"download"_qs, card.at(0), card.at(1), u"-o"_qs, out, u"--session"_qs,
                 u"Shoot"_qs, u"--name"_qs, u"{session}/{counter:3}_{original}"_qs, u"--hook"_qs,
                 hook(u"hook.sh"_qs), record, u"--"_qs});
        QVERIFY2(first.exitCode == 0, first.err.constData());
        const auto second =
            run({u"download"_qs, card.at(2), u"-o"_qs, out, u"--session"_qs, u"Shoot"_qs,
                 u"--name"_qs, u"{session}/{counter:3}_{original}"_qs});
        QVERIFY2(second.exitCode == 0, second.err.constData());
        QCOMPARE(filesUnder(out),
                 (QStringList{u"Shoot/001_IMG_0001.JPG"_qs, u"Shoot/001_IMG_0001.JPG.xmp"_qs,
                              u"Shoot/002_IMG_0002.JPG"_qs, u"Shoot/002_IMG_0002.JPG.xmp"_qs,
                              u"Shoot/003_IMG_0003.JPG"_qs, u"Shoot/003_IMG_0003.JPG.xmp"_qs}));
        QCOMPARE(xmpField(out + u"/Shoot/002_IMG_0002.JPG.xmp"_qs, "Xmp.dc.creator"), u"Ana"_qs);
        const QString env = QString::fromUtf8(readAll(record));
        QVERIFY2(env.contains(u"ZUNO_FILE="_qs + out + u"/Shoot/001_IMG_0001.JPG\n"_qs),
                 qPrintable(env));
        QVERIFY(env.contains(u"ZUNO_COUNTER=2\n"_qs));
        QVERIFY(env.contains(u"ZUNO_SESSION=Shoot\n"_qs));
        QVERIFY(env.contains(u"ZUNO_CAMERA=Canon EOS 80D\n"_qs));
        QCOMPARE(env.count(u"--\n"_qs), 2);
        QCOMPARE(run({u"session"_qs, u"show"_qs, u"Shoot"_qs}).json().value(u"counter"_qs).toInt(),
                 4);
    }

    // A capture's files go the same way.
    void captureIntoTheSession() {
        const QString out = m_cli->homePath(u"shots"_qs);
        const auto result = run({u"capture"_qs, u"--download"_qs, out, u"--session"_qs, u"Day"_qs,
                                 u"--name"_qs, u"{counter:4}"_qs});
        QVERIFY2(result.exitCode == 0, result.err.constData());
        QCOMPARE(filesUnder(out), QStringList{u"0001.JPG"_qs});
    }

    // The catch-up of scripts files into a session too.
    void syncIntoTheSession() {
        const QString out = m_cli->homePath(u"synced"_qs);
        const auto result = run({u"sync"_qs, u"--all"_qs, u"-o"_qs, out, u"--session"_qs,
                                 u"Sync"_qs, u"--name"_qs, u"{session}-{counter:2}"_qs});
        QVERIFY2(result.exitCode == 0, result.err.constData());
        QCOMPARE(filesUnder(out),
                 (QStringList{u"Sync-01.JPG"_qs, u"Sync-02.JPG"_qs, u"Sync-03.JPG"_qs}));
    }

    // A picture that cannot take its session name (a file stands where its
    // folder would go) stays saved under the camera's name, and the command
    // says so and fails.
    void unnamedPictureFailsTheRun() {
        const QString out = m_cli->homePath(u"blocked"_qs);
        QVERIFY(QDir().mkpath(out));
        QFile blocker(out + u"/Held"_qs);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const auto result = run({u"download"_qs, entries().at(0), u"-o"_qs, out, u"--session"_qs,
                                 u"Held"_qs, u"--name"_qs, u"{session}/{original}"_qs});
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains("Held"), result.err.constData());
        QCOMPARE(filesUnder(out), (QStringList{u"Held"_qs, u"IMG_0001.JPG"_qs}));
    }

    // A hook that fails or outlasts its limit fails the command; the picture
    // stays saved.
    void failingHooks_data() {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QByteArray>("reason");
        QTest::newRow("status") << QByteArray("exit 3\n") << QByteArray("exit status 3");
        QTest::newRow("hangs") << QByteArray("exec sleep 600\n") << QByteArray("killed after 1 s");
    }
    void failingHooks() {
        QFETCH(QByteArray, tail);
        QFETCH(QByteArray, reason);
        const QString out = m_cli->homePath(u"out"_qs);
        const auto result =
            run({u"download"_qs, entries().at(0), u"-o"_qs, out, u"--hook-limit"_qs, u"1"_qs,
                 u"--hook"_qs, hook(u"bad.sh"_qs, tail), m_cli->homePath(u"record"_qs), u"--"_qs});
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(
            result.err.contains("the hook failed for " + out.toUtf8() + "/IMG_0001.JPG: " + reason),
            result.err.constData());
        QCOMPARE(filesUnder(out), QStringList{u"IMG_0001.JPG"_qs});
    }
};

QTEST_GUILESS_MAIN(TestSessionCli)
#include "tst_sessioncli.moc"

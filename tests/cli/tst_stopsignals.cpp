// Each stop signal a terminal, a session or a service manager sends, at the
// moments of a running program where the camera must be put back: the box's
// request log is both the clock that picks the moment and the oracle that
// shows the camera put back.
#include "CliProcess.h"
#include "TestEnvironment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

enum class Moment {
    BulbBeforeShutter, // 1030 under way: the shutter never opens
    BulbExposing,      // after 1032: the shutter is open
    BracketFirstShot,  // the first of three releases under way
    BracketLastShot,   // the only release of a one-shot series under way
    StackLastPicture,  // the only picture of a one-picture stack under way
    TimeLapseFollowed, // the job runs on the box and is being followed
};

struct MomentCase {
    QStringList arguments;
    QString fault;   // slows the step the signal is to catch; empty for none
    QString waitFor; // the logged request that marks the moment
    QString ended;   // the run's "ended"
};

MomentCase caseFor(Moment moment) {
    const QStringList bracket{u"bracket"_s, u"aperture"_s, u"--step"_s, u"1/3"_s, u"--shots"_s};
    switch (moment) {
    case Moment::BulbBeforeShutter:
        return {{u"bulb"_s, u"30"_s}, u"1030=drip:20"_s, u"1030"_s, u"interrupted"_s};
    case Moment::BulbExposing:
        return {{u"bulb"_s, u"30"_s}, {}, u"1032"_s, u"interrupted"_s};
    case Moment::BracketFirstShot:
        return {bracket + QStringList{u"3"_s}, u"1006=drip:20"_s, u"1006:0"_s, u"cancelled"_s};
    case Moment::BracketLastShot:
        return {bracket + QStringList{u"1"_s}, u"1006=drip:20"_s, u"1006:0"_s, u"completed"_s};
    case Moment::StackLastPicture:
        return {{u"stack"_s, u"--shots"_s, u"1"_s, u"--step"_s, u"+1"_s},
                u"1006=drip:20"_s,
                u"1006:0"_s,
                u"completed"_s};
    case Moment::TimeLapseFollowed:
        return {{u"timelapse"_s, u"add"_s, u"--delay"_s, u"60"_s, u"--frames"_s, u"10"_s,
                 u"--interval"_s, u"5"_s, u"--wait"_s},
                {},
                u"1017"_s,
                u"cancelled"_s};
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Moment)

class TestStopSignals : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cameraIsPutBack_data();
    void cameraIsPutBack();

private:
    // The requests of `codes` ("1030", "1004"...) in the order received.
    QStringList logged(const QStringList& codes) const;
    void checkPutBack(Moment moment) const;

    SimulatedBox m_box;
    CliProcess m_cli;
};

void TestStopSignals::initTestCase() {
    isolateUserStores();
    QVERIFY(m_box.start());
}

void TestStopSignals::init() {
    m_box.reset();
}

QStringList TestStopSignals::logged(const QStringList& codes) const {
    return m_box.loggedRequestsWithCodes(codes);
}

void TestStopSignals::cameraIsPutBack_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<Moment>("moment");
    QTest::addColumn<QString>("stoppedBy");
    // Every signal stops every program once; the moments a signal can hit
    // differently are spread over the signals.
    const struct {
        int signal;
        const char* name;
        const char* shown;
        Moment bulb;
        Moment bracket;
    } signals_[] = {
        {SIGINT, "INT", "Ctrl+C", Moment::BulbExposing, Moment::BracketFirstShot},
        {SIGTERM, "TERM", "SIGTERM", Moment::BulbBeforeShutter, Moment::BracketLastShot},
        {SIGHUP, "HUP", "SIGHUP", Moment::BulbExposing, Moment::BracketLastShot},
        {SIGQUIT, "QUIT", "SIGQUIT", Moment::BulbExposing, Moment::BracketLastShot},
    };
    const auto momentName = [](Moment moment) {
        switch (moment) {
        case Moment::BulbBeforeShutter:
            return "bulb before the shutter opens";
        case Moment::BulbExposing:
            return "bulb exposing";
        case Moment::BracketFirstShot:
            return "bracket first shot";
        case Moment::BracketLastShot:
            return "bracket last shot";
        case Moment::StackLastPicture:
            return "stack last picture";
        case Moment::TimeLapseFollowed:
            return "time-lapse followed";
        }
        return "";
    };
    for (const auto& s : signals_)
        for (Moment moment :
             {s.bulb, s.bracket, Moment::StackLastPicture, Moment::TimeLapseFollowed})
            QTest::addRow("%s, %s", s.name, momentName(moment))
                << s.signal << moment << QString::fromLatin1(s.shown);
}

void TestStopSignals::cameraIsPutBack() {
    QFETCH(int, signal);
    QFETCH(Moment, moment);
    QFETCH(QString, stoppedBy);
    const MomentCase c = caseFor(moment);
    if (!c.fault.isEmpty())
        QVERIFY(m_box.box()->addFault(c.fault, false));

    const std::unique_ptr<QProcess> started =
        m_cli.start(QStringList{u"--box"_s, m_box.address(), u"--json"_s} + c.arguments);
    QProcess& process = *started;
    QVERIFY(process.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(m_box.loggedRequests().contains(c.waitFor) ||
                                 process.state() == QProcess::NotRunning,
                             20000);
    QCOMPARE(process.state(), QProcess::Running);
    QVERIFY(::kill(pid_t(process.processId()), signal) == 0);
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    const QByteArray out = process.readAllStandardOutput();
    QVERIFY2(process.exitCode() == 1, (out + process.readAllStandardError()).constData());
    const QJsonObject result = QJsonDocument::fromJson(out).object();
    QCOMPARE(result.value(u"ended"_s).toString(), c.ended);
    QCOMPARE(result.value(u"stoppedBy"_s).toString(), stoppedBy);
    m_box.box()->clearFaults();
    checkPutBack(moment);
}

void TestStopSignals::checkPutBack(Moment moment) const {
    const QStringList bulb = logged({u"1030"_s, u"1031"_s, u"1032"_s, u"1033"_s});
    switch (moment) {
    case Moment::BulbBeforeShutter:
        QCOMPARE(bulb, (QStringList{u"1030"_s, u"1031"_s}));
        return;
    case Moment::BulbExposing:
        QCOMPARE(bulb, (QStringList{u"1030"_s, u"1032"_s, u"1033"_s, u"1031"_s}));
        return;
    case Moment::BracketFirstShot:
    case Moment::BracketLastShot: {
        const QStringList series = logged({u"1004"_s, u"1006"_s});
        QCOMPARE(series.count(u"1006:0"_s), 1);
        // The start value (5.6, index 4) is set back after the shot.
        QCOMPARE(series.constLast(), u"1004:aperture=4"_s);
        return;
    }
    case Moment::StackLastPicture:
        // Live view ended after the picture.
        QCOMPARE(logged({u"1006"_s, u"1007"_s, u"1008"_s}),
                 (QStringList{u"1007"_s, u"1006:0"_s, u"1008"_s}));
        return;
    case Moment::TimeLapseFollowed:
        QCOMPARE(m_box.loggedRequestsStartingWith(u"101"_s).constLast(), u"1016"_s);
        return;
    }
}

QTEST_GUILESS_MAIN(TestStopSignals)
#include "tst_stopsignals.moc"

// When live view starts by itself: at the first connection of a run with the
// start-up preference, and after a reconnection when it ran until the drop.
#include "capture/LiveViewAutoStart.h"

#include <QtTest>

class TestLiveViewAutoStart : public QObject {
    Q_OBJECT
private slots:
    void decisions_data();
    void decisions();
};

// A script of events, one word each: "ready" (first loading over, no
// preference), "first" (first loading, preference off), "startup" (first
// loading, preference on), "ready-on" (camera ready, live view already on),
// "lost-on" / "lost-off" (camera lost with live view on / off), "hand" (a
// switch by hand). Each ready-word gives a 1 (start now) or a 0.
void TestLiveViewAutoStart::decisions_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("starts");
    QTest::newRow("start-up preference") << "startup"
                                         << "1";
    QTest::newRow("preference off") << "first"
                                    << "0";
    QTest::newRow("only the first time") << "startup lost-off startup"
                                         << "10";
    QTest::newRow("after the first loading") << "ready"
                                             << "0";
    QTest::newRow("already on") << "ready-on"
                                << "0";
    QTest::newRow("switched off by hand before the camera") << "hand startup"
                                                            << "0";
    QTest::newRow("resumes after a drop") << "ready lost-on ready"
                                          << "01";
    QTest::newRow("resumes once") << "ready lost-on ready lost-off ready"
                                  << "010";
    QTest::newRow("two losses, one resume") << "lost-on lost-off ready"
                                            << "1";
    QTest::newRow("off at the drop") << "ready lost-off ready"
                                     << "00";
    QTest::newRow("switched by hand while away") << "lost-on hand ready"
                                                 << "0";
    QTest::newRow("back on by itself meanwhile") << "lost-on ready-on ready"
                                                 << "00";
    QTest::newRow("drop during the first loading") << "startup lost-on startup"
                                                   << "11";
}

void TestLiveViewAutoStart::decisions() {
    QFETCH(QString, script);
    QFETCH(QString, starts);
    LiveViewAutoStart autoStart;
    QString seen;
    const auto ready = [&](bool first, bool preference, bool on) {
        seen += autoStart.cameraReady(first, preference, on) ? u'1' : u'0';
    };
    for (const QString& word : script.split(u' ')) {
        if (word == u"ready")
            ready(false, true, false);
        else if (word == u"first")
            ready(true, false, false);
        else if (word == u"startup")
            ready(true, true, false);
        else if (word == u"ready-on")
            ready(false, true, true);
        else if (word == u"lost-on" || word == u"lost-off")
            autoStart.connectionLost(word == u"lost-on");
        else if (word == u"hand")
            autoStart.switchedByHand();
        else
            QFAIL(qPrintable(word));
    }
    QCOMPARE(seen, starts);
}

QTEST_GUILESS_MAIN(TestLiveViewAutoStart)
#include "tst_liveviewautostart.moc"

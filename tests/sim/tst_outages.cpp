// The box going away and the camera going on without it: a camera that
// shoots on its own, a box that restarts (mid-burst) and a Wi-Fi that drops.
#include "BoxFixture.h"
#include "sim/CardShot.h"
#include "sim/CardStore.h"

#include <QSignalSpy>
#include <QTest>

namespace {

QStringList eventEntries(const RawReply& reply) {
    QStringList entries;
    for (const QString& line : reply.text().split(u'\n', Qt::SkipEmptyParts))
        entries << line.section(u',', 1);
    return entries;
}

QStringList cardEntries(const RawReply& reply) {
    return reply.text().split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class TestOutages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_box.start()); }
    void init() {
        waitUntilUp();
        m_box.reset();
        m_box.box()->clock().setManual(true);
    }
    void cleanup() { m_box.box()->clock().setManual(false); }

    void autoShootTakesPicturesOnItsOwn();
    void restartMidBurstComesBackWithTheBurst();
    void restartFaultBreaksTheRequest();
    void wifiDropIsSilenceThenRefusalThenBack();
    void cardOutlivesTheProcess();

private:
    void waitUntilUp() {
        QTRY_COMPARE_WITH_TIMEOUT(m_box.box()->reach(), BoxSimulator::Reach::Up, 20000);
    }
    bool refused() {
        RawBoxClient client(m_box.port());
        return !client.connectToBox(2000) &&
               client.socket().error() == QAbstractSocket::ConnectionRefusedError;
    }

    BoxFixture m_box;
};

void TestOutages::autoShootTakesPicturesOnItsOwn() {
    const int before = int(cardEntries(m_box.ask("1038")).size());
    m_box.box()->setAutoShoot(1000);
    m_box.box()->clock().advance(3500); // releases at 1, 2, 3 s, each written 0.3 s on
    // Any request brings the camera up to the clock, so the mode poll
    // carries the event flag.
    QCOMPARE(m_box.ask("1040").event(), u"1"_qs);
    QCOMPARE(cardEntries(m_box.ask("1038")).size(), before + 3);
    QCOMPARE(eventEntries(m_box.ask("1027")).size(), 3);

    m_box.box()->setAutoShoot(0);
    m_box.box()->clock().advance(5000);
    QCOMPARE(m_box.ask("1040").event(), u"0"_qs);
    QCOMPARE(cardEntries(m_box.ask("1038")).size(), before + 3);
}

void TestOutages::restartMidBurstComesBackWithTheBurst() {
    QCOMPARE(m_box.ask("1004", "burstnumber=10").code(), u"2001"_qs);
    const QStringList before = cardEntries(m_box.ask("1038"));
    QCOMPARE(m_box.ask("1034").code(), u"2001"_qs);
    m_box.box()->clock().advance(1000); // 6 frames shot, the first written
    QVERIFY(!eventEntries(m_box.ask("1027")).isEmpty());

    QSignalSpy reach(m_box.box(), &BoxSimulator::reachChanged);
    m_box.box()->restartBox(500);
    QTRY_COMPARE(m_box.box()->reach(), BoxSimulator::Reach::Away);
    QVERIFY(refused());
    m_box.box()->clock().advance(5000); // the burst ends while the box is away
    waitUntilUp();
    QCOMPARE(reach.size(), 2);

    const QStringList after = cardEntries(m_box.ask("1038"));
    QCOMPARE(after.size(), before.size() + 10);
    QCOMPARE(after.first(before.size()), before);
    // The new box reports nothing it found on the card: the frames shot
    // meanwhile are there only for whoever lists the card.
    const RawReply events = m_box.ask("1027");
    QCOMPARE(events.event(), u"0"_qs);
    QVERIFY(eventEntries(events).isEmpty());
    // Its settings are the camera's, kept.
    QCOMPARE(m_box.ask("1003", "burstnumber").value(u"Current"_qs), u"10"_qs);
}

void TestOutages::restartFaultBreaksTheRequest() {
    QVERIFY(m_box.box()->addFault(u"1027=restart:300", true));
    const RawReply broken = m_box.ask("1027");
    QVERIFY(broken.bytes.isEmpty());
    QTRY_COMPARE(m_box.box()->reach(), BoxSimulator::Reach::Away);
    waitUntilUp();
    // Used up: the box answers again, on the same port.
    QCOMPARE(m_box.ask("1027").code(), u"2001"_qs);
}

void TestOutages::wifiDropIsSilenceThenRefusalThenBack() {
    QCOMPARE(m_box.ask("1036").code(), u"2001"_qs);
    m_box.box()->clock().advance(1000); // the picture is written, not reported
    m_box.box()->clearRequestLog();

    m_box.box()->dropWifi(300, 300);
    QTRY_COMPARE(m_box.box()->reach(), BoxSimulator::Reach::Silent);
    RawBoxClient lost(m_box.port());
    QVERIFY(lost.connectToBox());
    lost.send(RawBoxClient::request("1027"));
    QTRY_COMPARE(m_box.box()->reach(), BoxSimulator::Reach::Away);
    QCOMPARE(lost.socket().bytesAvailable(), 0);
    QVERIFY(refused());
    lost.disconnect();
    waitUntilUp();

    // The request never reached the box, and nothing it knew is lost.
    QVERIFY(m_box.box()->requestLog().isEmpty());
    QCOMPARE(eventEntries(m_box.ask("1027")).size(), 1);
}

void TestOutages::cardOutlivesTheProcess() {
    // A card with pictures reported and one not yet reported.
    CardStore before(true, 11000, 0);
    before.fill(CardLayout{}, CardShot{});
    before.addShot(CardShot{}, 100);
    QVERIFY(before.takeNewEntries(200).size() == 1);
    before.addShot(CardShot{}, 300);
    const QByteArray saved = before.toJson(400);

    // The next process's card: same files, same bytes, nothing reported,
    // and the next picture under a new key.
    CardStore after(true, 11000, 5000);
    QVERIFY(after.restore(saved, 5000));
    QCOMPARE(after.entries(5000), before.entries(400));
    QVERIFY(!after.hasNewEntries(5000));
    const QString last = before.entries(400).last();
    QCOMPARE(after.fullFile(last, 5000), before.fullFile(last, 400));
    const QStringList next = after.addShot(CardShot{}, 5000);
    QCOMPARE(next.size(), 1);
    QVERIFY(!before.entries(400).contains(next.first()));
    QVERIFY(next.first().section(u',', 0, 0).toInt() > last.section(u',', 0, 0).toInt());

    // Another brand's card, or no card at all, is not taken.
    CardStore nikon(false, 11000, 0);
    QVERIFY(!nikon.restore(saved, 0));
    QVERIFY(!nikon.restore("{not json", 0));
    QVERIFY(nikon.entries(0).isEmpty());
}

QTEST_GUILESS_MAIN(TestOutages)
#include "tst_outages.moc"

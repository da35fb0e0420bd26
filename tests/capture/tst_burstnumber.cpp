// The continuous shot's picture count against the simulated box over loopback.
#include "LinkOutcome.h"
#include "TestEnvironment.h"
#include "base/ZUNODefaults.h"
#include "capture/BurstNumber.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Upper limit in milliseconds for one wait; a wait ends as soon as the signal arrives.
constexpr int kWait = 20000;
} // namespace

class TestBurstNumber : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void writtenCountIsReadBack();
    void failedReadKeepsTheLastCount();
    void noCountBeforeTheFirstRead();

private:
    // Started once in initTestCase and shared by the cases, so init has to reset it before each.
    SimulatedBox m_box;
};

void TestBurstNumber::initTestCase() {
    isolateUserStores();
    QVERIFY(m_box.start(u"nikon"_s));
}

void TestBurstNumber::init() {
    m_box.reset(u"nikon"_s);
    identifyAs(u"Nikon"_s, u"NIKON D850"_s);
    // Removes the stored count, so a case sees only one that it stored or read itself.
    ZUNODefaults::setBurstNumber(QVariant());
}

void TestBurstNumber::writtenCountIsReadBack() {
    BurstNumber burst;
    QSignalSpy counted(&burst, &BurstNumber::counted);
    burst.read();
    QVERIFY(counted.wait(kWait));
    QCOMPARE(counted.last().first().toLongLong(), 10); // the camera's own
    burst.write(4);
    // Checked without waiting in between: the new count is in the settings by the time write
    // returns.
    QCOMPARE(ZUNODefaults::burstNumber(), std::optional<qint64>(4));
    ZUNODefaults::setBurstNumber(QVariant()); // only the camera can give it back
    burst.read();
    QVERIFY(counted.wait(kWait));
    QCOMPARE(counted.last().first().toLongLong(), 4);
    QCOMPARE(ZUNODefaults::burstNumber(), std::optional<qint64>(4));
}

void TestBurstNumber::failedReadKeepsTheLastCount() {
    ZUNODefaults::setBurstNumber(7);
    const QString code = u"1003"_s;
    // Makes the box answer code 1003 with an error, so the 7 reported below can only be the stored
    // count.
    QVERIFY(m_box.box()->addFault(code + u"=error:Busy"_s, true));
    BurstNumber burst;
    QSignalSpy counted(&burst, &BurstNumber::counted);
    burst.read();
    QVERIFY(counted.wait(kWait));
    QCOMPARE(counted.last().first().toLongLong(), 7);
}

void TestBurstNumber::noCountBeforeTheFirstRead() {
    QVERIFY(m_box.box()->addFault(u"1003=error:Busy"_s, true));
    BurstNumber burst;
    QSignalSpy counted(&burst, &BurstNumber::counted);
    burst.read();
    // Lets the link finish first; otherwise the zero below might only mean that the answer was
    // still on its way.
    QVERIFY(drainLink());
    QCOMPARE(counted.size(), 0);
}

QTEST_MAIN(TestBurstNumber)
#include "tst_burstnumber.moc"

// Faults on demand: each kind as a client sees it, once and always, and the
// command-line syntax.
#include "BoxFixture.h"

#include <QElapsedTimer>
#include <QTest>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// bytes keeps what arrived before the error, so a test can check both how far the reply got and
// how the connection ended.
struct PosixResult {
    QByteArray bytes;
    int error = 0; // errno of the read that failed, 0 after a clean close
};

// A plain BSD socket sees a reset as ECONNRESET, which a QTcpSocket reports
// the same way as a clean close.
PosixResult posixExchange(quint16 port, const QByteArray& request) {
    PosixResult result;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // With a receive timeout of five seconds, a reply that stalls ends as a recv error instead of
    // hanging the test. The errno then is neither 0 nor ECONNRESET, so the callers' comparisons
    // fail.
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::send(fd, request.constData(), size_t(request.size()), 0) != request.size()) {
        // errno is taken before close(), which may overwrite it.
        result.error = errno;
        ::close(fd);
        return result;
    }
    char buffer[4096];
    // TCP keeps no message boundaries, so one recv may bring any part of the reply. The loop
    // gathers pieces until recv returns 0 for an orderly close or a negative value for an error;
    // what was gathered so far is kept either way.
    while (true) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0) {
            result.error = errno;
            break;
        }
        if (n == 0)
            break;
        result.bytes.append(buffer, n);
    }
    ::close(fd);
    return result;
}

} // namespace

class TestFaults : public QObject {
    Q_OBJECT

private slots:
    // One simulator serves the whole class. Qt Test calls init() before each data row as well as
    // before each plain test, and tests such as silence() count on the request log starting empty.
    void initTestCase() { QVERIFY(m_box.start()); }
    void init() { m_box.reset(); }

    void replacedReply_data();
    void replacedReply();
    void onceAndAlways_data();
    void onceAndAlways();
    void anyCodeAndOwnCode();
    void silence();
    void holdUntilReleased();
    void closeBeforeHeader_data();
    void closeBeforeHeader();
    void resetMidBody();
    void blankPadding();
    void drip();
    void shortBody_data();
    void shortBody();
    void flood();
    void endlessFloodEndsWhenClientLeaves();
    void eventFlag();
    void faultsCombine();
    void specSyntax_data();
    void specSyntax();

private:
    // With once left false the fault stays in force for every later matching request until it is
    // cleared or replaced. A refused spec fails the test with the parser's own message, but
    // QVERIFY2 returns only from this helper, not from the calling test.
    void addFault(const QString& spec, bool once = false) {
        QString error;
        QVERIFY2(m_box.box()->addFault(spec, once, &error), qPrintable(error));
    }
    // The standard probe: without a fault it is answered with 2001 and a body, which many tests
    // record first as the baseline for the faulty reply.
    RawReply getIso() { return m_box.ask("1003", "iso"); }

    BoxFixture m_box;
};

// Only the first colon separates the kind from its argument, so "1003=error:Busy: 3 s" has to
// yield the text "Busy: 3 s". The two kinds without text are answered with an empty body.
void TestFaults::replacedReply_data() {
    QTest::addColumn<QString>("spec");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("error with text") << "1003=error:Lens cap on"
                                     << "2002" << QByteArray("Lens cap on");
    QTest::newRow("error with colons") << "1003=error:Busy: 3 s"
                                       << "2002" << QByteArray("Busy: 3 s");
    QTest::newRow("error default") << "1003=error"
                                   << "2002" << QByteArray("Camera is busy");
    QTest::newRow("not supported") << "1003=unsupported"
                                   << "2003" << QByteArray();
    QTest::newRow("unknown error") << "1003=unknown"
                                   << "2004" << QByteArray();
}

// The size in the header has to follow the replaced body, not the one the box would have sent:
// "Lens cap on" is announced as 11 and an empty body as 0.
void TestFaults::replacedReply() {
    QFETCH(QString, spec);
    QFETCH(QString, code);
    QFETCH(QByteArray, body);
    addFault(spec);
    const RawReply reply = getIso();
    QVERIFY(reply.closedByBox);
    QCOMPARE(reply.code(), code);
    QCOMPARE(reply.body(), body);
    QCOMPARE(reply.size(), QString::number(body.size()));
    // Other codes are not touched.
    QCOMPARE(m_box.ask("1001", "0").code(), QStringLiteral("2001"));
}

void TestFaults::onceAndAlways_data() {
    QTest::addColumn<bool>("once");
    QTest::newRow("once") << true;
    QTest::newRow("always") << false;
}

// Three requests tell the two modes apart: a one-time fault gives 2004, 2001, 2001 and a lasting
// one gives 2004 three times.
void TestFaults::onceAndAlways() {
    QFETCH(bool, once);
    addFault(QStringLiteral("1003=unknown"), once);
    QCOMPARE(getIso().code(), QStringLiteral("2004"));
    QCOMPARE(getIso().code(), once ? QStringLiteral("2001") : QStringLiteral("2004"));
    QCOMPARE(getIso().code(), once ? QStringLiteral("2001") : QStringLiteral("2004"));
}

// A fault for a request's own code wins over the "*" fault, although "*" was added first. 1040 has
// no fault of its own and so falls back to "*" and gets 2004, while 1001 gets its own 2002.
void TestFaults::anyCodeAndOwnCode() {
    addFault(QStringLiteral("*=unknown"));
    addFault(QStringLiteral("1001=error:No card"));
    QCOMPARE(getIso().code(), QStringLiteral("2004"));
    QCOMPARE(m_box.ask("1040").code(), QStringLiteral("2004"));
    const RawReply own = m_box.ask("1001", "0");
    QCOMPARE(own.code(), QStringLiteral("2002"));
    QCOMPARE(own.text(), QStringLiteral("No card"));
    m_box.box()->clearFaults();
    QCOMPARE(getIso().code(), QStringLiteral("2001"));
}

void TestFaults::silence() {
    addFault(QStringLiteral("1003=silence"), true);
    RawBoxClient client(m_box.port());
    QVERIFY(client.connectToBox());
    client.send(RawBoxClient::request("1003", "iso"));
    // Half a second is enough to see that nothing comes; closedByBox stays false because the wait
    // timed out. The log entry checked below proves that the request did arrive and was left
    // unanswered, rather than lost on the way.
    const RawReply nothing = client.readReply(500);
    QVERIFY(nothing.bytes.isEmpty());
    QVERIFY(!nothing.closedByBox);
    QCOMPARE(m_box.box()->requestLog().size(), 1);
    // The box is free again once the client gives up.
    client.disconnect();
    QCOMPARE(getIso().code(), QStringLiteral("2001"));
}

// Two one-time faults wait on the same code. They belong to different groups, so one request uses
// up both: it is held, and when released it carries the event flag.
void TestFaults::holdUntilReleased() {
    const QByteArray whole = getIso().bytes;
    addFault(QStringLiteral("1003=hold"), true);
    addFault(QStringLiteral("1003=event"), true);
    RawBoxClient client(m_box.port());
    QVERIFY(client.connectToBox());
    client.send(RawBoxClient::request("1003", "iso"));
    // The box runs on its own thread, so the test must wait until the request is really being
    // held; releasing earlier could find nothing to release. The log then has two entries, the
    // baseline request and the held one.
    QTRY_COMPARE(m_box.box()->heldReplies(), 1);
    QCOMPARE(m_box.box()->requestLog().size(), 2);
    m_box.box()->releaseHeld();
    // Sent whole once released, with the faults of the other groups.
    const RawReply reply = client.readReply();
    QVERIFY(reply.closedByBox);
    // Only the bodies are compared here, because the event flag makes the two headers differ.
    QCOMPARE(reply.body(), whole.mid(20));
    QCOMPARE(reply.code(), QStringLiteral("2001"));
    QCOMPARE(reply.event(), QStringLiteral("1"));
    QCOMPARE(m_box.box()->heldReplies(), 0);
    // Used up: the next request is answered at once.
    QCOMPARE(getIso().bytes, whole);
}

// The counts run from nothing to one byte short of the 20-byte header. A count of 20 is refused by
// the parser, as specSyntax_data() shows.
void TestFaults::closeBeforeHeader_data() {
    QTest::addColumn<int>("count");
    QTest::newRow("nothing") << 0;
    QTest::newRow("7 bytes") << 7;
    QTest::newRow("19 bytes") << 19;
}

// The whole reply has to be the first count bytes of a normal header. With 0 nothing arrives, but
// closedByBox is true, which sets this fault apart from silence.
void TestFaults::closeBeforeHeader() {
    QFETCH(int, count);
    const QByteArray header = getIso().header();
    addFault(QStringLiteral("1003=close-header:%1").arg(count));
    const RawReply reply = getIso();
    QVERIFY(reply.closedByBox);
    QCOMPARE(reply.bytes, header.left(count));
}

// The argument counts body bytes, so "reset:10" lets 20 + 10 = 30 bytes through before the
// connection is reset.
void TestFaults::resetMidBody() {
    const QByteArray whole = getIso().bytes;
    addFault(QStringLiteral("1003=reset:10"));
    const PosixResult reset = posixExchange(m_box.port(), RawBoxClient::request("1003", "iso"));
    QCOMPARE(reset.error, ECONNRESET);
    QCOMPARE(reset.bytes, whole.left(20 + 10));

    // Without a count the reset comes halfway through the body.
    m_box.box()->clearFaults();
    addFault(QStringLiteral("1003=reset"));
    const PosixResult half = posixExchange(m_box.port(), RawBoxClient::request("1003", "iso"));
    QCOMPARE(half.error, ECONNRESET);
    // The half is rounded down: a body of 101 bytes would be cut after 50, giving 70 bytes with
    // the header.
    QCOMPARE(half.bytes, whole.left(20 + (whole.size() - 20) / 2));

    // A normal reply ends with a clean close.
    const PosixResult clean = posixExchange(m_box.port(), RawBoxClient::request("1001", "0"));
    QCOMPARE(clean.error, 0);
}

void TestFaults::blankPadding() {
    addFault(QStringLiteral("1003=blank-padding"));
    const RawReply reply = getIso();
    // The expected header is built from the length of the body received. A body of 150 bytes would
    // give "2001,150,0", which is 10 characters, followed by 10 spaces where a plain header has
    // zero bytes.
    const QByteArray text = "2001," + QByteArray::number(reply.body().size()) + ",0";
    QCOMPARE(reply.header(), text + QByteArray(20 - text.size(), ' '));
    QVERIFY(reply.body().startsWith("Label:ISO Speed\n"));
}

// The baseline comes from the same request, sent before the fault is added, so the dripped bytes
// can be compared with it one for one.
void TestFaults::drip() {
    const int delayMs = 20;
    const QByteArray whole = m_box.ask("1004", "iso=2").bytes;
    addFault(QStringLiteral("1004=drip:%1").arg(delayMs));
    QElapsedTimer clock;
    clock.start();
    RawBoxClient client(m_box.port());
    QVERIFY(client.connectToBox());
    client.send(RawBoxClient::request("1004", "iso=2"));
    const RawReply dripped = client.readReply();
    QVERIFY(dripped.closedByBox);
    QCOMPARE(dripped.bytes, whole);
    // One byte per tick: the reply is spread over many reads and many ticks.
    QVERIFY2(dripped.reads > whole.size() / 2, qPrintable(QString::number(dripped.reads)));
    // A reply of n bytes has n - 1 gaps between its bytes. Only half the nominal time is demanded,
    // to leave room for timer slack: 21 bytes at 20 ms have to take at least 200 ms, not 400.
    QVERIFY(clock.elapsed() >= (whole.size() - 1) * delayMs / 2);
}

void TestFaults::shortBody_data() {
    QTest::addColumn<QString>("spec");
    QTest::addColumn<int>("sent"); // -1: half the body
    QTest::newRow("5 bytes") << "1003=short-body:5" << 5;
    QTest::newRow("half") << "1003=short-body" << -1;
    QTest::newRow("no body") << "1003=short-body:0" << 0;
}

void TestFaults::shortBody() {
    QFETCH(QString, spec);
    QFETCH(int, sent);
    const RawReply whole = getIso();
    // Half the body is known only once the plain reply has been read, so the row passes -1 and the
    // number is worked out here, rounded down.
    if (sent < 0)
        sent = int(whole.body().size() / 2);
    addFault(spec);
    const RawReply reply = getIso();
    QVERIFY(reply.closedByBox);
    // The header still announces the full length, which is what lets a client notice that bytes
    // are missing.
    QCOMPARE(reply.size(), whole.size());
    QCOMPARE(reply.body(), whole.body().left(sent));

    // An empty body is announced as one byte.
    m_box.box()->clearFaults();
    addFault(QStringLiteral("1003=short-body"));
    // An unknown property is answered with 2003 and no body, so there is nothing to cut.
    // Announcing one byte that never comes keeps even this reply short.
    const RawReply empty = m_box.ask("1003", "nosuchproperty");
    QCOMPARE(empty.code(), QStringLiteral("2003"));
    QCOMPARE(empty.size(), QStringLiteral("1"));
    QCOMPARE(empty.body(), QByteArray());
}

void TestFaults::flood() {
    const RawReply whole = getIso();
    addFault(QStringLiteral("1003=flood:100000"));
    const RawReply flooded = getIso();
    QVERIFY(flooded.closedByBox);
    // The header announces the plain body; the filler follows it.
    QCOMPARE(flooded.header(), whole.header());
    QCOMPARE(flooded.body().size(), whole.body().size() + 100000);
    QVERIFY(flooded.body().startsWith(whole.body()));
    // The filler starts right after the announced body, so taking the body size as offset leaves
    // exactly the 100000 filler bytes.
    QCOMPARE(flooded.body().mid(whole.body().size()), QByteArray(100000, 'F'));
}

// Without a count the flood has no end of its own; only the client leaving stops it. The fault is
// a one-time one, so the request after it has to get a normal reply.
void TestFaults::endlessFloodEndsWhenClientLeaves() {
    addFault(QStringLiteral("1003=flood"), true);
    RawBoxClient client(m_box.port());
    QVERIFY(client.connectToBox());
    client.send(RawBoxClient::request("1003", "iso"));
    qint64 received = 0;
    const qint64 wanted = qint64(8) << 20;
    // qWaitFor runs the event loop, which the socket needs to take in data, and the lambda empties
    // the socket each time round. The wait succeeds once more than 8 << 20 = 8388608 bytes have
    // come, or fails after 20 seconds.
    QVERIFY(QTest::qWaitFor(
        [&] {
            received += client.socket().readAll().size();
            return received > wanted;
        },
        20000));
    client.disconnect();
    // The box is free again for the next client.
    const RawReply next = getIso();
    QVERIFY(next.closedByBox);
    QCOMPARE(next.code(), QStringLiteral("2001"));
}

void TestFaults::eventFlag() {
    QCOMPARE(getIso().event(), QStringLiteral("0"));
    addFault(QStringLiteral("1003=event"), true);
    QCOMPARE(getIso().event(), QStringLiteral("1"));
    QCOMPARE(getIso().event(), QStringLiteral("0"));

    // Unlike the one-time fault above, this flag stays set from reply to reply, including the
    // reply to the code 9999, until it is switched off.
    m_box.box()->setEventFlag(true);
    QCOMPARE(getIso().event(), QStringLiteral("1"));
    QCOMPARE(m_box.ask("9999").event(), QStringLiteral("1"));
    m_box.box()->setEventFlag(false);
    QCOMPARE(m_box.ask("1001", "0").event(), QStringLiteral("0"));
}

// Faults from four groups act on one reply. "Busy" is announced with its 4 bytes and event flag 1,
// so the header text "2002,4,1" has 8 characters and 12 spaces fill it up to 20. The short body
// then lets only "Bu" through.
void TestFaults::faultsCombine() {
    addFault(QStringLiteral("1003=error:Busy"));
    addFault(QStringLiteral("1003=blank-padding"));
    addFault(QStringLiteral("1003=event"));
    addFault(QStringLiteral("1003=short-body:2"));
    const RawReply reply = getIso();
    QCOMPARE(reply.header(), QByteArray("2002,4,1") + QByteArray(12, ' '));
    QCOMPARE(reply.body(), QByteArray("Bu"));
    // A later fault of the same group replaces the earlier one.
    addFault(QStringLiteral("1003=unknown"));
    QCOMPARE(getIso().code(), QStringLiteral("2004"));
}

// Rows with valid false leave the last three columns empty, since specSyntax() returns before it
// reads a parsed result.
void TestFaults::specSyntax_data() {
    QTest::addColumn<QString>("spec");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("argument");
    QTest::newRow("error text") << "1003=error:No card: insert one" << true << "1003"
                                << "error"
                                << "No card: insert one";
    QTest::newRow("any code") << "*=silence" << true << "*"
                              << "silence"
                              << "";
    QTest::newRow("flood count") << "1003=flood:4096" << true << "1003"
                                 << "flood"
                                 << "4096";
    QTest::newRow("flood not a count") << "1003=flood:lots" << false << ""
                                       << ""
                                       << "";
    // "(null)" is taken as a literal code like any other text before the equals sign; only an
    // empty code is refused, as in the last row.
    QTest::newRow("null code") << "(null)=unknown" << true << "(null)"
                               << "unknown"
                               << "";
    QTest::newRow("close-header 0") << "1001=close-header:0" << true << "1001"
                                    << "close-header"
                                    << "0";
    QTest::newRow("drip") << "1001=drip:50" << true << "1001"
                          << "drip"
                          << "50";
    QTest::newRow("hold") << "1001=hold" << true << "1001"
                          << "hold"
                          << "";
    QTest::newRow("hold takes no argument") << "1001=hold:5" << false << ""
                                            << ""
                                            << "";
    QTest::newRow("restart") << "1027=restart:1500" << true << "1027"
                             << "restart"
                             << "1500";
    QTest::newRow("restart too long") << "1027=restart:600001" << false << ""
                                      << ""
                                      << "";
    // This kind needs two numbers separated by a comma; the next row shows that one alone is
    // refused.
    QTest::newRow("wifi-drop") << "*=wifi-drop:4000,2000" << true << "*"
                               << "wifi-drop"
                               << "4000,2000";
    QTest::newRow("wifi-drop one time") << "*=wifi-drop:4000" << false << ""
                                        << ""
                                        << "";
    QTest::newRow("pause after a count") << "1013=pause:4096" << true << "1013"
                                         << "pause"
                                         << "4096";
    QTest::newRow("pause not a count") << "1013=pause:half" << false << ""
                                       << ""
                                       << "";
    // 20 bytes would be the whole header, so this count no longer means closing before the header
    // is complete.
    QTest::newRow("close-header 20") << "1001=close-header:20" << false << ""
                                     << ""
                                     << "";
    QTest::newRow("negative count") << "1001=reset:-1" << false << ""
                                    << ""
                                    << "";
    QTest::newRow("drip not a number") << "1001=drip:fast" << false << ""
                                       << ""
                                       << "";
    QTest::newRow("argument not taken") << "1001=silence:5" << false << ""
                                        << ""
                                        << "";
    QTest::newRow("unknown kind") << "1001=explode" << false << ""
                                  << ""
                                  << "";
    QTest::newRow("no kind") << "1001" << false << ""
                             << ""
                             << "";
    QTest::newRow("no code") << "=silence" << false << ""
                             << ""
                             << "";
}

void TestFaults::specSyntax() {
    QFETCH(QString, spec);
    QFETCH(bool, valid);
    QFETCH(QString, code);
    QFETCH(QString, kind);
    QFETCH(QString, argument);
    QString error;
    const std::optional<FaultPlan::Spec> parsed = FaultPlan::parse(spec, true, &error);
    QCOMPARE(parsed.has_value(), valid);
    // The error text and the result have to agree: a message is set exactly when parsing fails.
    QCOMPARE(error.isEmpty(), valid);
    if (!parsed)
        return;
    QCOMPARE(parsed->code, code);
    // The kind is compared through its name, so this also checks that kindName() gives back the
    // word that parse() accepted.
    QCOMPARE(FaultPlan::kindName(parsed->fault.kind), kind);
    QCOMPARE(parsed->fault.argument, argument);
    QVERIFY(parsed->fault.once);
}

QTEST_GUILESS_MAIN(TestFaults)
#include "tst_faults.moc"

// How the box frames an exchange, what it logs, and that it serves one
// connection at a time.
#include "BoxFixture.h"

#include <QTest>

// Drives a simulated camera box over raw connections and compares the bytes it sends back, the
// requests it logged and the order in which it serves clients. A single m_box is started before
// the first test and reset before each test and data row, so the exact log counts asserted here do
// not include earlier traffic. Tests that need a whole exchange call ask(); those that need
// partial or odd requests hold a RawBoxClient and send the pieces themselves. Functions ending in
// _data supply the rows for the test of the same name.
class TestFraming : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_box.start()); }
    void init() { m_box.reset(); }

    void replyFraming();
    void requestLoggedByteForByte_data();
    void requestLoggedByteForByte();
    void requestInPieces();
    void unsupportedCodes_data();
    void unsupportedCodes();
    void oneConnectionAtATime();
    void clientLeavingMidRequest();

private:
    BoxFixture m_box;
};

void TestFraming::replyFraming() {
    const RawReply reply = m_box.ask("1001", "0");
    QVERIFY(reply.closedByBox);
    // For a body of 345 bytes the text is "2001,345,0", ten characters, so ten zero bytes must
    // follow. Comparing the rest with exactly 20 minus the text length also pins the header to 20
    // bytes.
    const QByteArray text = "2001," + QByteArray::number(reply.body().size()) + ",0";
    QCOMPARE(reply.header().left(text.size()), text);
    QCOMPARE(reply.header().mid(text.size()), QByteArray(20 - text.size(), '\0'));
    QVERIFY(reply.body().startsWith("Model:Canon EOS 80D\n"));
}

void TestFraming::requestLoggedByteForByte_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("content");
    // The announced 12 is the length of "shutterspeed". The last row sends 15 content bytes under
    // this same header, and 12 of them must reach the log.
    const QByteArray field = RawBoxClient::headerField("1003,12");
    QTest::newRow("get") << field + "shutterspeed" << field << QByteArray("shutterspeed");
    const QByteArray bare = RawBoxClient::headerField("1002,0");
    QTest::newRow("no content") << bare << bare << QByteArray();
    // Twenty characters of header text leave no zero byte.
    const QByteArray full("1003,000000000000003");
    // The field parses to 3, the length of "iso", so the number has to end at the field's edge and
    // not at a terminator.
    QTest::newRow("full field") << full + "iso" << full << QByteArray("iso");
    // Bytes after the announced content are not part of the request.
    QTest::newRow("trailing bytes")
        << field + "shutterspeedXYZ" << field << QByteArray("shutterspeed");
}

void TestFraming::requestLoggedByteForByte() {
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, content);
    RawBoxClient client(m_box.port());
    QVERIFY(client.connectToBox());
    client.send(request);
    // The log is read after the reply has arrived, when the request must already have been
    // handled.
    QVERIFY(client.readReply().closedByBox);
    const QList<BoxSimulator::Request> log = m_box.box()->requestLog();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].header, header);
    QCOMPARE(log[0].content, content);
}

void TestFraming::requestInPieces() {
    const RawReply whole = m_box.ask("1003", "iso");
    RawBoxClient client(m_box.port());
    QVERIFY(client.connectToBox());
    const QByteArray request = RawBoxClient::request("1003", "iso");
    // The 23 bytes go out singly with short event-loop waits between them, so the box has to
    // gather both header and content across reads.
    for (char byte : request) {
        client.send(QByteArray(1, byte));
        QTest::qWait(2);
    }
    const RawReply pieces = client.readReply();
    QVERIFY(pieces.closedByBox);
    QCOMPARE(pieces.bytes, whole.bytes);
}

void TestFraming::unsupportedCodes_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::newRow("no table entry") << QByteArray("(null),0");
    QTest::newRow("unknown number") << QByteArray("9999,0");
    QTest::newRow("not a number") << QByteArray("abc,0");
    QTest::newRow("unused code") << QByteArray("1099,1");
}

void TestFraming::unsupportedCodes() {
    QFETCH(QByteArray, header);
    RawBoxClient client(m_box.port());
    QVERIFY(client.connectToBox());
    // A header that announces one content byte gets one, so the request is complete and the
    // refusal is due to its code.
    client.send(RawBoxClient::headerField(header) + (header.endsWith(",1") ? "0" : ""));
    const RawReply reply = client.readReply();
    QVERIFY(reply.closedByBox);
    // Comparing the whole reply shows that no body follows the header.
    QCOMPARE(reply.bytes, RawBoxClient::headerField("2003,0,0"));
}

void TestFraming::oneConnectionAtATime() {
    // A holds the box with half a header; B's whole request waits.
    RawBoxClient first(m_box.port());
    RawBoxClient second(m_box.port());
    QVERIFY(first.connectToBox());
    first.send(RawBoxClient::request("1003", "iso").left(10));
    QVERIFY(second.connectToBox());
    second.send(RawBoxClient::request("1003", "aperture"));
    // An empty reply on a connection still open tells waiting apart from being refused. The empty
    // log shows the second request has not been taken up either.
    const RawReply waiting = second.readReply(300);
    QVERIFY(waiting.bytes.isEmpty());
    QVERIFY(!waiting.closedByBox);
    QVERIFY(m_box.box()->requestLog().isEmpty());

    // The remaining bytes, from offset 10 on, complete the first request. That frees the box, and
    // the log must then hold the two requests in connection order.
    first.send(RawBoxClient::request("1003", "iso").mid(10));
    const RawReply firstReply = first.readReply();
    const RawReply secondReply = second.readReply();
    QCOMPARE(firstReply.value(QStringLiteral("Label")), QStringLiteral("ISO Speed"));
    QCOMPARE(secondReply.value(QStringLiteral("Label")), QStringLiteral("Aperture"));
    const QList<BoxSimulator::Request> log = m_box.box()->requestLog();
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[0].content, QByteArray("iso"));
    QCOMPARE(log[1].content, QByteArray("aperture"));
}

void TestFraming::clientLeavingMidRequest() {
    {
        RawBoxClient quitter(m_box.port());
        QVERIFY(quitter.connectToBox());
        // 25 bytes are the full 20-byte header and "shutt", so the box knows it should get 12
        // content bytes when the client goes. It has to give up on them to serve the next client.
        quitter.send(RawBoxClient::request("1003", "shutterspeed").left(25));
        quitter.disconnect();
    }
    const RawReply reply = m_box.ask("1003", "iso");
    QCOMPARE(reply.code(), QStringLiteral("2001"));
    // An unfinished request is not logged.
    QCOMPARE(m_box.box()->requestLog().size(), 1);
}

QTEST_GUILESS_MAIN(TestFraming)
#include "tst_framing.moc"

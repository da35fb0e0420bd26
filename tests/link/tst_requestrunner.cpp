/*
 * Sends requests through one command object to a simulated box, a plain TCP peer or a closed port,
 * and checks what the completion and the notification spies received. A typical test arms a raw
 * reply or a fault, starts an exchange, then runs the event loop until the shared result is marked
 * done. Completions may run on the link thread, so a result's plain fields are read after that
 * mark has been seen. Box, command and process-wide settings are shared by the tests and put back
 * before every row. Several tests finish with an ordinary exchange to show that the queue still
 * moves after a failure.
 */
#include "ClosedPort.h"
#include "LogCapture.h"
#include "TestEnvironment.h"
#include "base/NotificationCenter.h"
#include "base/RunFlags.h"
#include "base/ZUNODefaults.h"
#include "link/commands/GetCameraPhotoSocketClient.h"
#include "link/runner/BaseSocketClient.h"
#include "link/runner/ReplySink.h"
#include "link/runner/SocketSemaphore.h"
#include "sim/CardStore.h"
#include "wire/WireFormat.h"

#include <QMutex>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>

// Lets a SocketContent travel in a QVariant, which QTest uses for data columns: the receive-size
// rows store one and QFETCH takes it out again. The macro specialises a Qt template, so it has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(SocketContent)

namespace {

// A command with whatever code and content a test gives it.
class RawCommand : public BaseSocketClient {
public:
    // Link-thread delivery is the default, so a completion normally runs off the test's thread and
    // must not use QTest's checking macros. Two cases in this file differ whatever is asked for: a
    // 2004 reply arrives on the GUI thread, and a missing address completes on the calling thread
    // before this returns.
    void send(const QString& code, const SocketContent& content, RawCompletion completion,
              Delivery delivery = Delivery::LinkThread) {
        startWith(code, content, std::move(completion), delivery);
    }
    // The command is shared by the tests. The timeout is set back to 5000 ms before every row, but
    // the logging flag is not, so a test that turns logging off has to turn it on again itself.
    void setSilenceTimeout(int ms) { m_silenceMs = ms; }
    void setLogsContent(bool logs) { m_logs = logs; }
    void setMaxReplyBytes(qint64 bytes) { m_maxReply = bytes; }

protected:
    int silenceTimeoutMs() const override { return m_silenceMs; }
    bool logsContent() const override { return m_logs; }
    qint64 maxReplyBytes() const override { return m_maxReply; }

private:
    int m_silenceMs = 5000;
    bool m_logs = true;
    // The oversized-reply test relies on this default: its expected error text names the text
    // ceiling, and it sends no command-specific limit of its own.
    qint64 m_maxReply = ReplyLimit::kText;
};

// What one completion received, and where.
struct Result {
    // Written last by the completion and polled by the test thread. The atomic store and load also
    // make the plain fields below visible to the reader, so those may be read only once this is
    // true.
    std::atomic<bool> done{false};
    std::optional<QByteArray> body;
    OptionalError error;
    QThread* thread = nullptr;
    // Lets a test tell one completion call from two; the flag above would look the same in both
    // cases.
    int calls = 0;
};

// Size of the movie that the "large:1" card layout is expected to hold. The streaming test checks
// it first, because its cut points of 70000, 100000 and 300000 bytes must fall inside the file.
constexpr qint64 kMovieBytes = 1024 * 1024;

// A sink that records what the runner hands it and fails on demand. It is
// used on the link thread and read once the completion has run.
class RecordingSink : public ReplySink {
public:
    // Minus one turns the failure off. With 70000, an append fails as soon as the bytes already
    // held plus the new piece exceed 70000, so a first piece larger than that fails with nothing
    // stored.
    qint64 failAfter = -1; // append fails once more than this has arrived
    bool refuseBegin = false;

    int begins = 0;
    int commits = 0;
    int aborts = 0;
    // The start value means that begin has not run; a refused begin still overwrites it, as the
    // size is noted before the refusal.
    qint64 announced = -2;
    qint64 committedSize = -1;
    qint64 largestPiece = 0;
    QByteArray bytes;

    OptionalError begin(qint64 announcedSize) override {
        // Counted before the refusal is decided, so a sink that refuses the file still shows one
        // begin. The "sink refuses the file" row expects exactly that, together with one abort.
        ++begins;
        announced = announcedSize;
        if (refuseBegin)
            return ZunoError{ZunoErrorCode::SinkFailed, u"no room"_qs};
        return std::nullopt;
    }
    OptionalError append(const char* data, qint64 size) override {
        // Measured before the failure check, so a piece that is then refused also counts towards
        // the chunk limit the test verifies.
        largestPiece = std::max(largestPiece, size);
        // A failing piece is dropped whole, never stored in part. What the sink holds is therefore
        // a run of complete pieces, which can be compared with the start of the file.
        if (failAfter >= 0 && bytes.size() + size > failAfter)
            return ZunoError{ZunoErrorCode::SinkFailed, u"disk full"_qs};
        bytes.append(data, size);
        return std::nullopt;
    }
    OptionalError commit(qint64 bodySize) override {
        ++commits;
        committedSize = bodySize;
        return std::nullopt;
    }
    // Keeps the bytes received so far, since the test compares them with the file after a failed
    // exchange.
    void abort() override { ++aborts; }
};

// The returned completion holds its own reference to the result. If a wait times out and the test
// returns, a late completion still writes to live memory.
RawCompletion recordInto(std::shared_ptr<Result> result) {
    return [result](std::optional<QByteArray> body, OptionalError error) {
        result->body = std::move(body);
        result->error = std::move(error);
        result->thread = QThread::currentThread();
        ++result->calls;
        // Has to stay the last statement: the waiting test may go on the moment it sees true, and
        // would then read fields that are still being written.
        result->done = true;
    };
}

// The body is appended untouched and is not checked against the size in the header text, so a test
// can make the two disagree. For example, "2001,2,0" with "longer" announces two bytes and sends
// six.
QByteArray rawReply(const QByteArray& headerText, const QByteArray& body = {}) {
    return WireFormat::encodeHeaderField(headerText) + body;
}

// Whatever service might answer on the box's port: a plain TCP server that
// sends its bytes once a request arrives and keeps the connection open.
class ForeignPeer : public QObject {
public:
    explicit ForeignPeer(QByteArray reply)
        : m_reply(std::move(reply)) {
        // The peer lives on the test's thread, so it accepts, answers and notices disconnects only
        // while that thread runs its event loop, as the waits do.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    // A request may arrive in several pieces, each with its own readyRead. The
                    // property on the socket makes the first piece trigger the answer and lets
                    // later ones be read and dropped.
                    if (!socket->property("answered").toBool()) {
                        socket->setProperty("answered", true);
                        socket->write(m_reply);
                    }
                });
                // The peer never closes a connection itself, so during a test this signal means
                // that the runner gave the connection up. The refusal test waits for the flag set
                // here.
                connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    m_clientLeft = true;
                    socket->deleteLater();
                });
            }
        });
    }
    // No port is given, so the system picks a free one. The address below is usable only after
    // this has succeeded, because the port is not known before.
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }
    bool clientLeft() const { return m_clientLeft; }

private:
    QTcpServer m_server;
    QByteArray m_reply;
    bool m_clientLeft = false;
};

} // namespace

class TestRequestRunner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void requestFraming_data();
    void requestFraming();
    void replyOutcome_data();
    void replyOutcome();
    void largeBodyArrivesWhole();
    void errorReplyOnGuiThreadOnly_data();
    void errorReplyOnGuiThreadOnly();
    void eventNotification_data();
    void eventNotification();
    void receiveSizeNotification_data();
    void receiveSizeNotification();
    void foreignRepliesAreRefused_data();
    void foreignRepliesAreRefused();
    void oversizedRepliesStopEarly_data();
    void oversizedRepliesStopEarly();
    void commandCeilings_data();
    void commandCeilings();
    void streamedBodyGoesToTheSink_data();
    void streamedBodyGoesToTheSink();
    void bufferedFileCeilingStillApplies();
    void streamWithoutAddressAbortsTheSink();
    void cutShortRepliesAreErrors_data();
    void cutShortRepliesAreErrors();
    void closeBeforeHeaderIgnoresStaleReplyCode();
    void resetAfterTheWholeBodyIsAReply();
    void silentBoxTimesOutAndQueueMovesOn();
    void slowAndBlankPaddedRepliesAreRead();
    void exchangesQueueInOrderWithoutBlocking();
    void exchangeStartedFromCompletionQueues();
    void secondCallOnSameObjectKeepsBothCompletions();
    void guiDeliveryRunsOnGuiThread();
    void missingOrBadAddressFailsAtOnce_data();
    void missingOrBadAddressFailsAtOnce();
    void refusedConnection();
    void refusedChainFromCompletions();
    void hostNameAddress();
    void logLineLeavesSecretsOut();

private:
    // Returns without waiting. The result is usually still pending, but it is already done when
    // the stored address is missing or bad.
    std::shared_ptr<Result> exchange(const QString& code, const SocketContent& content = {},
                                     Delivery delivery = Delivery::LinkThread);
    QString lastCardEntry();
    // A whole-file fetch into `sink`, waited for.
    std::shared_ptr<Result> streamInto(const QString& entry, std::shared_ptr<RecordingSink> sink);
    bool waitFor(const std::shared_ptr<Result>& result, int timeoutMs = 10000);
    // Sends a request that posts no notification and waits for its answer.
    // The link runs one exchange at a time and posts an exchange's
    // notifications on its own thread before that exchange's completion, so
    // by then whatever earlier exchanges posted has reached the spies.
    bool drainQueue();

    SimulatedBox m_box;
    // One object serves the whole run and keeps the header fields of its latest box reply between
    // exchanges. The tests about stale and foreign replies depend on those leftovers.
    RawCommand m_command;
};

void TestRequestRunner::initTestCase() {
    isolateUserStores();
    QVERIFY(m_box.start());
}

// QTest calls this before every data row as well as every plain test, so rows do not see one
// another's faults, raw replies or request logs.
void TestRequestRunner::init() {
    // The layout applies to cards made later, so it is set before the reset. This also undoes the
    // "large:1" layout that the streaming test leaves behind.
    CardStore::setLayoutForNewCards(*CardLayout::parse(u"fresh"));
    // Several tests point the stored address at another peer, or clear it, without putting it
    // back. The tests after them count on this reset to make the box the target again.
    m_box.reset();
    // While this flag is set no event notification is posted, and one row of the event test leaves
    // it set.
    RunFlags::sharedInstance().setIsPushDownloadImageList(false);
    m_command.setSilenceTimeout(5000);
}

std::shared_ptr<Result>
TestRequestRunner::exchange(const QString& code, const SocketContent& content, Delivery delivery) {
    auto result = std::make_shared<Result>();
    m_command.send(code, content, recordInto(result), delivery);
    return result;
}

// Waits by running the event loop, not by blocking. Completions meant for the GUI thread are
// queued to this very thread, so a blocking wait would hold up the thing it waits for. Returns
// false when the time runs out.
bool TestRequestRunner::waitFor(const std::shared_ptr<Result>& result, int timeoutMs) {
    return QTest::qWaitFor([&] { return result->done.load(); }, timeoutMs);
}

bool TestRequestRunner::drainQueue() {
    // Event flag 0 rules out an event notification, and a request without content and a two-byte
    // reply stay clear of the receive-size one. The raw reply for 1002 stays armed afterwards, so
    // a test should drain after its own exchange.
    m_box.box()->setRawReply(u"1002"_qs, rawReply("2001,2,0", "ok"));
    return waitFor(exchange(u"1002"_qs));
}

void TestRequestRunner::requestFraming_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QByteArray>("expectedHeader");

    // The content "0" is one byte long, so the header text is "1001,1": six characters, filled up
    // with 14 zero bytes to 20.
    QTest::newRow("text content") << u"1001"_qs << u"0"_qs
                                  << QByteArray("1001,1").leftJustified(20, '\0');
    QTest::newRow("no content is 20 bytes")
        << u"1002"_qs << QString() << QByteArray("1002,0").leftJustified(20, '\0');
    // 18 digits, a comma and the length: exactly 20 characters, no zero byte.
    QTest::newRow("header of exactly 20")
        << u"123456789012345678"_qs << QString() << QByteArray("123456789012345678,0");
    // The code alone has 23 digits. Cutting at 20 drops its last three digits together with the
    // comma and the length, so the header no longer carries a size.
    QTest::newRow("longer header is cut")
        << u"12345678901234567890123"_qs << QString() << QByteArray("12345678901234567890");
}

void TestRequestRunner::requestFraming() {
    QFETCH(QString, code);
    QFETCH(QString, content);
    QFETCH(QByteArray, expectedHeader);

    // A null string selects the default content, meaning none at all, which is a different call
    // from sending an empty text.
    const auto result = content.isNull() ? exchange(code) : exchange(code, SocketContent(content));
    QVERIFY(waitFor(result));

    const auto log = m_box.box()->requestLog();
    // Exactly one entry is expected, which holds because the reset before each row starts the log
    // afresh.
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].header, expectedHeader);
    QCOMPARE(log[0].content, content.toLatin1());
}

void TestRequestRunner::replyOutcome_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("expectedBody"); // null: no body
    QTest::addColumn<long>("expectedError");      // 0: no error
    QTest::addColumn<QString>("expectedDescription");

    QTest::newRow("success with body")
        << rawReply("2001,5,0", "hello") << QByteArray("hello") << 0L << QString();
    // Success with size 0 must give no body at all, not an empty one. The null array in the
    // expected column stands for that and is compared with has_value() below.
    QTest::newRow("success without body")
        << rawReply("2001,0,0") << QByteArray() << 0L << QString();
    // The header announces 11 bytes while the text has 12, and the whole text is still expected as
    // the description. The "more than announced" row checks the same for a success body.
    QTest::newRow("box message") << rawReply("2002,11,0", "Card is full") << QByteArray() << 2002L
                                 << u"Card is full"_qs;
    // With no message from the box, the description is the runner's own text for code 2003.
    QTest::newRow("not supported")
        << rawReply("2003,0,0") << QByteArray() << 2003L << u"Command Not Support"_qs;
    // Too few fields: the code stays empty, so this is no box reply.
    QTest::newRow("two header fields") << rawReply("2002,5", "hello") << QByteArray() << -6L
                                       << u"The reply is not from a ZUNO box."_qs;
    QTest::newRow("body of exactly 4096 bytes") << rawReply("2001,4096,0", QByteArray(4096, 'z'))
                                                << QByteArray(4096, 'z') << 0L << QString();
    // A size that cannot be read as a number does not make the reply an error; the body is
    // whatever arrived.
    QTest::newRow("size not a number")
        << rawReply("2001,abc,0", "whole") << QByteArray("whole") << 0L << QString();
    QTest::newRow("more than announced")
        << rawReply("2001,2,0", "longer") << QByteArray("longer") << 0L << QString();
}

void TestRequestRunner::replyOutcome() {
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, expectedBody);
    QFETCH(long, expectedError);
    QFETCH(QString, expectedDescription);

    m_box.box()->setRawReply(u"1003"_qs, reply);
    const auto result = exchange(u"1003"_qs, SocketContent(u"shutterspeed"_qs));
    QVERIFY(waitFor(result));
    QCOMPARE(result->calls, 1);

    if (expectedError) {
        QVERIFY(result->error);
        QCOMPARE(result->error->code, expectedError);
        QCOMPARE(result->error->description, expectedDescription);
        QVERIFY(!result->body);
    } else {
        QVERIFY2(!result->error, qPrintable(result->error ? result->error->description : ""));
        // Checks presence before content, so a missing body and an empty one cannot be mistaken
        // for each other.
        QCOMPARE(result->body.has_value(), !expectedBody.isNull());
        if (result->body)
            QCOMPARE(*result->body, expectedBody);
    }
}

void TestRequestRunner::largeBodyArrivesWhole() {
    QByteArray body(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    // The first term repeats every 256 bytes; the second adds one for each 4096-byte block. Byte 0
    // is 0, while byte 4096 is 28672 + 1, which is 1 in the low eight bits. A block that is lost,
    // doubled or swapped with its neighbour therefore shows up in the comparison.
    for (qsizetype i = 0; i < body.size(); ++i)
        body[i] = char(i * 7 + (i >> 12));
    m_box.box()->setRawReply(u"1013"_qs,
                             rawReply("2001," + QByteArray::number(body.size()) + ",0", body));
    const auto result = exchange(u"1013"_qs, SocketContent(u"/DCIM/IMG_0001.JPG"_qs));
    QVERIFY(waitFor(result));
    QVERIFY(!result->error);
    QVERIFY(result->body);
    QCOMPARE(result->body->size(), body.size());
    QVERIFY(*result->body == body);

    // Bodies follow one another in reused buffers: one still held is never
    // written by the next reply, and one let go serves the next intact.
    QByteArray other = body;
    // Gives a second body of the same length but other content, so a reused buffer of the right
    // size would be noticed. Taking a mutable iterator detaches the copy, and the original stays
    // as it was for the later comparisons.
    std::reverse(other.begin(), other.end());
    m_box.box()->setRawReply(u"1013"_qs,
                             rawReply("2001," + QByteArray::number(other.size()) + ",0", other));
    const auto second = exchange(u"1013"_qs, SocketContent(u"/DCIM/IMG_0001.JPG"_qs));
    QVERIFY(waitFor(second));
    QVERIFY(second->body && *second->body == other);
    QVERIFY(*result->body == body);
    // Lets go of the second body so that its buffer may be used again. The five-byte reply that
    // follows must come back as exactly "short", with nothing left over from three megabytes.
    second->body.reset();
    m_box.box()->setRawReply(u"1013"_qs, rawReply("2001,5,0", "short"));
    const auto third = exchange(u"1013"_qs, SocketContent(u"/DCIM/IMG_0001.JPG"_qs));
    QVERIFY(waitFor(third));
    QCOMPARE(third->body.value_or(QByteArray()), QByteArray("short"));
    QVERIFY(*result->body == body);
}

void TestRequestRunner::errorReplyOnGuiThreadOnly_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("onGui");
    QTest::newRow("2004 on the GUI thread") << rawReply("2004,0,0") << true;
    QTest::newRow("2003 on the link thread") << rawReply("2003,0,0") << false;
    QTest::newRow("success on the link thread") << rawReply("2001,2,0", "ok") << false;
}

void TestRequestRunner::errorReplyOnGuiThreadOnly() {
    QFETCH(QByteArray, reply);
    QFETCH(bool, onGui);
    m_box.box()->setRawReply(u"1040"_qs, reply);
    const auto result = exchange(u"1040"_qs);
    QVERIFY(waitFor(result));
    // The exchange asks for link-thread delivery in every row, so a completion on this thread
    // shows that the runner moved it there because of the reply code.
    QCOMPARE(result->thread == QThread::currentThread(), onGui);
    if (!onGui)
        QCOMPARE(result->thread, SocketSemaphore::sharedInstance()->linkThread());
}

void TestRequestRunner::eventNotification_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("pushing");
    QTest::addColumn<int>("expected");

    QTest::newRow("flag 1") << rawReply("2001,2,1", "ok") << false << 1;
    // The flag field reads " 01" here. The blank and the leading zero must not hide the 1.
    QTest::newRow("flag with blanks and zeros") << rawReply("2001,2, 01", "ok") << false << 1;
    QTest::newRow("flag Y") << rawReply("2001,2,Y", "ok") << false << 1;
    QTest::newRow("flag 0") << rawReply("2001,2,0", "ok") << false << 0;
    QTest::newRow("list being handled") << rawReply("2001,2,1", "ok") << true << 0;
    // The header carries flag 1, yet a 2004 reply posts no event, unlike the 2002 row below.
    QTest::newRow("reply 2004") << rawReply("2004,0,1") << false << 0;
    QTest::newRow("error 2002 still tells") << rawReply("2002,4,1", "busy") << false << 1;
}

void TestRequestRunner::eventNotification() {
    QFETCH(QByteArray, reply);
    QFETCH(bool, pushing);
    QFETCH(int, expected);

    RunFlags::sharedInstance().setIsPushDownloadImageList(pushing);
    QSignalSpy spy(NotificationCenter::sharedInstance(),
                   &NotificationCenter::ZUNOCameraEventDidchangeNotification);
    m_box.box()->setRawReply(u"1040"_qs, reply);
    const auto result = exchange(u"1040"_qs);
    QVERIFY(waitFor(result));
    // Needed most by the rows that expect zero: without it, a count of 0 could just mean that a
    // notification had not arrived yet.
    QVERIFY(drainQueue());
    QCOMPARE(spy.count(), expected);
}

void TestRequestRunner::receiveSizeNotification_data() {
    QTest::addColumn<SocketContent>("content");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QVariantList>("expected"); // empty: none posted

    const QByteArray big = rawReply("2001,10,0", "0123456789");
    // The expected list is the request header text, the content up to its first comma, and the
    // announced size as text. The content has 17 characters including ",x", hence "1013,17", but
    // only the path is passed on.
    QTest::newRow("text content part")
        << SocketContent(u"/DCIM/IMG_1.JPG,x"_qs) << big
        << QVariantList{u"1013,17"_qs, u"/DCIM/IMG_1.JPG"_qs, u"10"_qs};
    // Byte content is not split at commas: it is announced whole and as bytes, with its length of
    // 3 in the header text.
    QTest::newRow("byte content") << SocketContent(QByteArray("\x01\x02\x03", 3)) << big
                                  << QVariantList{u"1013,3"_qs, QByteArray("\x01\x02\x03", 3),
                                                  u"10"_qs};
    QTest::newRow("short size") << SocketContent(u"/DCIM/IMG_1.JPG"_qs)
                                << rawReply("2001,5,0", "01234") << QVariantList{};
    // The part before the first comma is "a". The path after it does not count, so nothing is
    // posted although the reply is as large as in the first row.
    QTest::newRow("short content part") << SocketContent(u"a,/DCIM"_qs) << big << QVariantList{};
}

void TestRequestRunner::receiveSizeNotification() {
    QFETCH(SocketContent, content);
    QFETCH(QByteArray, reply);
    QFETCH(QVariantList, expected);

    QSignalSpy spy(NotificationCenter::sharedInstance(),
                   &NotificationCenter::ZUNOCameraReceiveSizeNotification);
    m_box.box()->setRawReply(u"1013"_qs, reply);
    const auto result = exchange(u"1013"_qs, content);
    QVERIFY(waitFor(result));
    QVERIFY(drainQueue());
    if (expected.isEmpty()) {
        QCOMPARE(spy.count(), 0);
    } else {
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toList(), expected);
    }
}

void TestRequestRunner::foreignRepliesAreRefused_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("zero bytes") << QByteArray(20, '\0') + "JFIF picture bytes";
    QTest::newRow("web server") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
    QTest::newRow("text without a comma") << QByteArray("SSH-2.0-OpenSSH_8.9p1 Ubuntu\r\n");
    QTest::newRow("code not a number") << rawReply("OK,5,0", "hello");
    // Strict where the event flag is lenient: a blank in front of an otherwise valid code makes
    // the reply foreign.
    QTest::newRow("blank before the code") << rawReply(" 2001,5,0", "hello");
    QTest::newRow("two fields") << rawReply("2001,5", "hello");
}

void TestRequestRunner::foreignRepliesAreRefused() {
    QFETCH(QByteArray, reply);
    // The previous exchange left a box reply's fields behind.
    const auto first = exchange(u"1003"_qs, SocketContent(u"iso"_qs));
    QVERIFY(waitFor(first));
    QCOMPARE(m_command.recvCode(), u"2001"_qs);

    ForeignPeer peer(reply);
    QVERIFY(peer.listen());
    ZUNODefaults::setIPAddress(peer.address());
    RunFlags::sharedInstance().setIsPushDownloadImageList(false);
    // Both spies are made once the first exchange is done. An exchange posts its notifications
    // before its completion runs, so anything counted here belongs to the exchange with the peer.
    QSignalSpy events(NotificationCenter::sharedInstance(),
                      &NotificationCenter::ZUNOCameraEventDidchangeNotification);
    QSignalSpy sizes(NotificationCenter::sharedInstance(),
                     &NotificationCenter::ZUNOCameraReceiveSizeNotification);

    const auto result = exchange(u"1013"_qs, SocketContent(u"/DCIM/IMG_0001.JPG"_qs));
    QVERIFY(waitFor(result));
    // Refused at the header: the peer never closes, so waiting for a body
    // would have ended in the silence time-out (-2) instead.
    QVERIFY(result->error);
    QCOMPARE(result->error->code, -6L);
    QCOMPARE(result->error->description, u"The reply is not from a ZUNO box."_qs);
    // Separates errors the runner raises itself from codes sent by a box, so a caller does not
    // take a foreign answer for the camera's.
    QVERIFY(!result->error->isBoxReply());
    QVERIFY(!result->body);
    QCOMPARE(m_command.recvCode(), u"2001"_qs); // nothing of it was kept
    // The peer keeps its side open, so this comes true only if the runner drops the connection
    // instead of leaving it idle.
    QVERIFY(QTest::qWaitFor([&] { return peer.clientLeft(); }, 5000));
    QCOMPARE(events.count(), 0);
    QCOMPARE(sizes.count(), 0);
}

void TestRequestRunner::oversizedRepliesStopEarly_data() {
    QTest::addColumn<QString>("fault");    // a simulator fault, or empty
    QTest::addColumn<QByteArray>("reply"); // a raw reply, or empty

    QTest::newRow("endless body") << u"1003=flood"_qs << QByteArray();
    // Only five body bytes follow the header, so the error has to come from the announced number
    // and not from counting what arrives. The next row shows that the ceiling comes before the
    // box's own error code.
    QTest::newRow("announced size past the ceiling")
        << QString() << rawReply("2001,5000000,0", "small");
    QTest::newRow("announced size past the ceiling, error reply")
        << QString() << rawReply("2002,5000000,0", "small");
}

void TestRequestRunner::oversizedRepliesStopEarly() {
    QFETCH(QString, fault);
    QFETCH(QByteArray, reply);

    // The fault is meant for a single exchange: the follow-up request at the end uses the same
    // code and expects a normal answer.
    if (!fault.isEmpty())
        QVERIFY(m_box.box()->addFault(fault, true));
    if (!reply.isEmpty())
        m_box.box()->setRawReply(u"1003"_qs, reply);
    const auto result = exchange(u"1003"_qs, SocketContent(u"iso"_qs));
    QVERIFY(waitFor(result, 30000));
    QVERIFY(result->error);
    QCOMPARE(result->error->code, -5L);
    QCOMPARE(result->error->description,
             u"The reply is too large (more than %1 bytes)."_qs.arg(ReplyLimit::kText));
    QVERIFY(!result->body);
    QVERIFY(!result->error->isBoxReply());

    // The connection was given up, so the box serves the next one.
    m_box.box()->clearRawReplies();
    const auto next = exchange(u"1003"_qs, SocketContent(u"iso"_qs));
    QVERIFY(waitFor(next));
    QVERIFY2(!next->error, qPrintable(next->error ? next->error->description : QString()));
    QVERIFY(next->body->startsWith("Label:"));
}

void TestRequestRunner::commandCeilings_data() {
    QTest::addColumn<long>("code");
    QTest::addColumn<qint64>("extra"); // filler bytes after the box's body
    QTest::addColumn<bool>("errorReply");
    QTest::addColumn<bool>("accepted");

    const qint64 pastText = ReplyLimit::kText + 1;
    const qint64 pastFrame = ReplyLimit::kFrame + 1;
    // The filler alone passes the text ceiling by one byte, so acceptance shows that thumbnails
    // have a larger limit than plain text replies.
    QTest::newRow("thumbnail within the frame ceiling") << 1012L << pastText << false << true;
    QTest::newRow("thumbnail past it") << 1012L << pastFrame << false << false;
    // The same filler that was refused for a thumbnail is accepted here, so the limit follows the
    // command code although both go through one method.
    QTest::newRow("whole file past the frame ceiling") << 1013L << pastFrame << false << true;
    // An error's body is a message, whatever the command fetches.
    QTest::newRow("error message past the text ceiling") << 1013L << pastText << true << false;
}

void TestRequestRunner::commandCeilings() {
    QFETCH(long, code);
    QFETCH(qint64, extra);
    QFETCH(bool, errorReply);
    QFETCH(bool, accepted);

    // A picture on the card to fetch.
    auto list = std::make_shared<Result>();
    m_command.send(u"1038"_qs, {}, recordInto(list));
    QVERIFY(waitFor(list));
    const QString entry = QString::fromLatin1(list->body->split('\n').first());

    // The number after "flood" is the count of filler bytes added to the box's normal body. For
    // the error row a second fault on the same code turns the reply into an error, and the two act
    // together.
    QVERIFY(m_box.box()->addFault(u"%1=flood:%2"_qs.arg(code).arg(extra), true));
    if (errorReply)
        QVERIFY(m_box.box()->addFault(u"%1=error"_qs.arg(code), true));
    auto result = std::make_shared<Result>();
    GetCameraPhotoSocketClient::sharedClient().getCameraPhotoRequestCMD(
        code, entry, [result](std::optional<QByteArray> body, OptionalError error) {
            result->body = std::move(body);
            result->error = std::move(error);
            result->done = true;
        });
    QVERIFY(waitFor(result, 60000));
    if (accepted) {
        QVERIFY2(!result->error, qPrintable(result->error ? result->error->description : ""));
        // The box's own body comes before the filler, so the total must exceed the filler. The
        // check on the last 1024 bytes then shows that the end arrived too.
        QVERIFY(result->body->size() > extra);
        QVERIFY(result->body->endsWith(QByteArray(1024, 'F')));
    } else {
        QVERIFY(result->error);
        QCOMPARE(result->error->code, -5L);
    }
}

QString TestRequestRunner::lastCardEntry() {
    auto list = std::make_shared<Result>();
    m_command.send(u"1038"_qs, {}, recordInto(list));
    if (!waitFor(list) || !list->body)
        return {};
    // Trimming comes first, because a line break at the end of the list would otherwise make the
    // last entry an empty string. An empty return also stands for a failed fetch, which the caller
    // notices when it looks for the ".MOV" ending.
    return QString::fromLatin1(list->body->trimmed().split('\n').last());
}

std::shared_ptr<Result> TestRequestRunner::streamInto(const QString& entry,
                                                      std::shared_ptr<RecordingSink> sink) {
    auto result = std::make_shared<Result>();
    // The completion of a streamed fetch carries an error and no body, so the result's body stays
    // unset and the content has to be read from the sink.
    GetCameraPhotoSocketClient::sharedClient().getCameraFullFile(
        entry, std::move(sink), [result](OptionalError error) {
            result->error = std::move(error);
            result->thread = QThread::currentThread();
            ++result->calls;
            result->done = true;
        });
    return result;
}

// A whole file streamed: the body reaches the sink in bounded pieces and is
// never handed to the completion; however the exchange ends, the sink hears
// of it exactly once (committed or aborted) before the completion runs. The
// in-memory file ceiling does not bound a stream; the stream's own does.
void TestRequestRunner::streamedBodyGoesToTheSink_data() {
    QTest::addColumn<QString>("fault");    // a simulator fault, or empty
    QTest::addColumn<QByteArray>("reply"); // a raw reply, or empty
    QTest::addColumn<qint64>("failAfter");
    QTest::addColumn<bool>("refuseBegin");
    QTest::addColumn<long>("expectedError");   // 0: none
    QTest::addColumn<qint64>("expectedBytes"); // -1: the whole file
    QTest::addColumn<bool>("exact");           // else at most (a reset may drop unread bytes)
    QTest::addColumn<bool>("begun");

    const QByteArray past = QByteArray::number(ReplyLimit::kFile + 1);
    const QByteArray pastStream = QByteArray::number(ReplyLimit::kStream + 1);
    QTest::newRow("whole file") << QString() << QByteArray() << -1LL << false << 0L << -1LL << true
                                << true;
    // The size is one byte over the in-memory ceiling and only "start" follows. The stream takes
    // the announcement, hands over five bytes and then ends with -4 because the body is short.
    QTest::newRow("announced past the file ceiling is taken")
        << QString() << rawReply("2001," + past + ",0", "start") << -1LL << false << -4L << 5LL
        << true << true;
    // Refused on the announced size before begin is called. The sink is still told through one
    // abort, so an abort without a begin is part of the contract.
    QTest::newRow("announced past the stream ceiling")
        << QString() << rawReply("2001," + pastStream + ",0", "start") << -1LL << false << -5L
        << 0LL << true << false;
    QTest::newRow("reset mid body") << u"1013=reset:100000"_qs << QByteArray() << -1LL << false
                                    << -3L << 100000LL << false << true;
    QTest::newRow("short body") << u"1013=short-body:300000"_qs << QByteArray() << -1LL << false
                                << -4L << 300000LL << true << true;
    QTest::newRow("box error") << u"1013=error:card busy"_qs << QByteArray() << -1LL << false
                               << 2002L << 0LL << true << false;
    // Zero bytes are expected although 70000 are allowed, because the first piece is already
    // larger than that and is rejected whole.
    QTest::newRow("sink write fails")
        << QString() << QByteArray() << 70000LL << false << -7L << 0LL << true << true;
    QTest::newRow("sink refuses the file")
        << QString() << QByteArray() << -1LL << true << -7L << 0LL << true << true;
}

void TestRequestRunner::streamedBodyGoesToTheSink() {
    QFETCH(QString, fault);
    QFETCH(QByteArray, reply);
    QFETCH(qint64, failAfter);
    QFETCH(bool, refuseBegin);
    QFETCH(long, expectedError);
    QFETCH(qint64, expectedBytes);
    QFETCH(bool, exact);
    QFETCH(bool, begun);

    // A movie of several stream pieces, made as it is sent.
    CardStore::setLayoutForNewCards(*CardLayout::parse(u"large:1"));
    // The reset makes a new card, which takes up the layout just set; the entry read next comes
    // from that card.
    m_box.reset();
    const QString entry = lastCardEntry();
    QVERIFY(entry.endsWith(u".MOV"));
    // The same file fetched into memory, to compare with.
    auto whole = std::make_shared<Result>();
    GetCameraPhotoSocketClient::sharedClient().getCameraPhotoRequestCMD(
        GetCameraPhotoSocketClient::kFullFileCode, entry,
        [whole](std::optional<QByteArray> body, OptionalError error) {
            whole->body = std::move(body);
            whole->error = std::move(error);
            whole->done = true;
        });
    QVERIFY(waitFor(whole));
    QVERIFY(whole->body && whole->body->size() == kMovieBytes);
    // Minus one in the table stands for the whole file, whose length is known only now.
    if (expectedBytes < 0)
        expectedBytes = whole->body->size();

    // Armed only after the in-memory fetch above. That fetch uses code 1013 as well, so it would
    // otherwise use up the fault or get the raw reply itself.
    if (!fault.isEmpty())
        QVERIFY(m_box.box()->addFault(fault, true));
    if (!reply.isEmpty())
        m_box.box()->setRawReply(u"1013"_qs, reply);
    auto sink = std::make_shared<RecordingSink>();
    sink->failAfter = failAfter;
    sink->refuseBegin = refuseBegin;
    const auto result = streamInto(entry, sink);
    QVERIFY(waitFor(result, 30000));
    QCOMPARE(result->calls, 1);
    QCOMPARE(result->thread, SocketSemaphore::sharedInstance()->linkThread());
    QCOMPARE(result->error ? result->error->code : 0L, expectedError);
    if (expectedError == -7)
        QVERIFY(result->error->description == u"disk full"_qs ||
                result->error->description == u"no room"_qs);

    QCOMPARE(sink->begins, begun ? 1 : 0);
    // The sum catches both a sink that is never told the end and one that is told twice; the next
    // line settles which of the two calls it was.
    QCOMPARE(sink->commits + sink->aborts, 1);
    QCOMPARE(sink->commits, expectedError ? 0 : 1);
    if (exact)
        QCOMPARE(sink->bytes.size(), expectedBytes);
    else
        QVERIFY(sink->bytes.size() <= expectedBytes);
    QVERIFY(sink->largestPiece <= ReplyLimit::kStreamChunk);
    // Whatever arrived before a failure must be an unbroken start of the real file. Rows with a
    // raw reply are left out, since their bytes are not the movie's.
    if (reply.isEmpty())
        QVERIFY(sink->bytes == whole->body->first(sink->bytes.size()));
    if (!expectedError) {
        QCOMPARE(sink->committedSize, whole->body->size());
        QCOMPARE(sink->announced, whole->body->size());
    }

    // The box serves the next exchange as before.
    m_box.box()->clearRawReplies();
    const auto next = exchange(u"1003"_qs, SocketContent(u"iso"_qs));
    QVERIFY(waitFor(next));
    QVERIFY(!next->error);
}

// Fetched into memory, a whole file keeps its ceiling.
void TestRequestRunner::bufferedFileCeilingStillApplies() {
    // The same header is accepted by the streaming test, so the difference lies in how the file is
    // fetched and not in what the box says.
    m_box.box()->setRawReply(
        u"1013"_qs, rawReply("2001," + QByteArray::number(ReplyLimit::kFile + 1) + ",0", "start"));
    auto result = std::make_shared<Result>();
    GetCameraPhotoSocketClient::sharedClient().getCameraPhotoRequestCMD(
        GetCameraPhotoSocketClient::kFullFileCode, u"/DCIM/IMG_0001.JPG"_qs,
        [result](std::optional<QByteArray> body, OptionalError error) {
            result->body = std::move(body);
            result->error = std::move(error);
            result->done = true;
        });
    QVERIFY(waitFor(result));
    QCOMPARE(result->error->code, -5L);
    QCOMPARE(result->error->description,
             u"The reply is too large (more than %1 bytes)."_qs.arg(ReplyLimit::kFile));
}

void TestRequestRunner::streamWithoutAddressAbortsTheSink() {
    ZUNODefaults::setIPAddress(QVariant());
    auto sink = std::make_shared<RecordingSink>();
    const auto result = streamInto(u"/DCIM/IMG_0001.JPG"_qs, sink);
    // At once, on this thread.
    QVERIFY(result->done);
    QCOMPARE(result->error->code, -100L);
    QCOMPARE(sink->begins, 0);
    // The sink is handed over before the address is found missing, so it must still be released by
    // one abort even though nothing was begun.
    QCOMPARE(sink->aborts, 1);
    QCOMPARE(sink->commits, 0);
}

void TestRequestRunner::cutShortRepliesAreErrors_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<long>("expectedError");

    QTest::newRow("reset in the body") << u"1003=reset:10"_qs << -3L;
    QTest::newRow("body shorter than announced") << u"1003=short-body:10"_qs << -4L;
    QTest::newRow("close before any header byte") << u"1003=close-header:0"_qs << -1L;
    // Twelve bytes of a header count the same as none: the exchange reports -1, and no part of the
    // header is taken as a reply.
    QTest::newRow("close inside the header") << u"1003=close-header:12"_qs << -1L;
}

void TestRequestRunner::cutShortRepliesAreErrors() {
    QFETCH(QString, fault);
    QFETCH(long, expectedError);

    QString error;
    QVERIFY2(m_box.box()->addFault(fault, false, &error), qPrintable(error));
    const auto result = exchange(u"1003"_qs, SocketContent(u"shutterspeed"_qs));
    QVERIFY(waitFor(result));
    QVERIFY(result->error);
    QCOMPARE(result->error->code, expectedError);
    QVERIFY(!result->body);
    QVERIFY(!result->error->isBoxReply());
}

void TestRequestRunner::resetAfterTheWholeBodyIsAReply() {
    const auto normal = exchange(u"1003"_qs, SocketContent(u"shutterspeed"_qs));
    QVERIFY(waitFor(normal));
    QVERIFY(!normal->error);
    QVERIFY(normal->body && !normal->body->isEmpty());

    // The box sends the whole announced body, then resets the connection.
    QVERIFY(m_box.box()->addFault(u"1003=reset:1000000"_qs, false));
    // The reset point of 1000000 lies beyond the end of this short body, so every announced byte
    // is sent first. Compare the reset after 10 bytes, which is error -3.
    const auto result = exchange(u"1003"_qs, SocketContent(u"shutterspeed"_qs));
    QVERIFY(waitFor(result));
    QVERIFY2(!result->error, qPrintable(result->error ? result->error->description : QString()));
    QCOMPARE(result->body, normal->body);
}

void TestRequestRunner::closeBeforeHeaderIgnoresStaleReplyCode() {
    // The previous exchange of this command left reply code 2003 behind.
    const auto first = exchange(u"9999"_qs);
    QVERIFY(waitFor(first));
    QCOMPARE(first->error->code, 2003L);
    QCOMPARE(m_command.recvCode(), u"2003"_qs);

    QVERIFY(m_box.box()->addFault(u"1003=close-header:5"_qs, true));
    // A runner that judged this exchange by the fields stored on the command would report 2003
    // again. The -1 shows that a reply without a complete header is judged on its own.
    const auto second = exchange(u"1003"_qs, SocketContent(u"shutterspeed"_qs));
    QVERIFY(waitFor(second));
    QCOMPARE(second->error->code, -1L);
    QCOMPARE(second->error->description, u"No response."_qs);
}

void TestRequestRunner::silentBoxTimesOutAndQueueMovesOn() {
    m_command.setSilenceTimeout(300);
    QVERIFY(m_box.box()->addFault(u"1040=silence"_qs, true));
    const auto silent = exchange(u"1040"_qs);
    // Queued while the silent exchange still holds the link, so it can be answered only once the
    // 300 ms time-out has freed the queue.
    const auto next = exchange(u"1003"_qs, SocketContent(u"shutterspeed"_qs));

    QVERIFY(waitFor(silent));
    QVERIFY(silent->error);
    QCOMPARE(silent->error->code, -2L);
    QVERIFY(waitFor(next));
    QVERIFY(!next->error);
    QVERIFY(next->body->startsWith("Label:"));
}

void TestRequestRunner::slowAndBlankPaddedRepliesAreRead() {
    // The three faults apply to the same code together: a slow reply, blanks around the header
    // fields and a raised event flag.
    QVERIFY(m_box.box()->addFault(u"1003=drip:1"_qs, false));
    QVERIFY(m_box.box()->addFault(u"1003=blank-padding"_qs, false));
    QVERIFY(m_box.box()->addFault(u"1003=event"_qs, false));
    const auto result = exchange(u"1003"_qs, SocketContent(u"aperture"_qs));
    QVERIFY(waitFor(result, 20000));
    QVERIFY(!result->error);
    QVERIFY(result->body->startsWith("Label:"));
    QCOMPARE(m_command.recvCode(), u"2001"_qs);
    // Compares text, not numbers, so blanks left around the size field would make this fail.
    QCOMPARE(m_command.recvSize(), QString::number(result->body->size()));
    QCOMPARE(m_command.recvEvent(), u"1"_qs);
}

void TestRequestRunner::exchangesQueueInOrderWithoutBlocking() {
    m_command.setSilenceTimeout(2000);
    QVERIFY(m_box.box()->addFault(u"1040=drip:20"_qs, true));

    // Started from several threads at once; none of them waits for the box.
    const int perThread = 5;
    // Each thread appends to its own list, so no lock is needed. The test thread reads the lists
    // only after wait() has returned for every thread.
    QList<std::shared_ptr<Result>> results[3];
    QList<QThread*> threads;
    for (int t = 0; t < 3; ++t) {
        // The index is captured by value because the loop changes it before the thread runs; the
        // rest is captured by reference and outlives the threads, which are joined below.
        threads << QThread::create([&, t] {
            for (int i = 0; i < perThread; ++i) {
                auto result = std::make_shared<Result>();
                results[t] << result;
                m_command.send(u"1003"_qs, SocketContent(u"iso"_qs), recordInto(result));
            }
        });
    }
    // Started before any of the threads, which exist but are not running yet, so this exchange is
    // sure to be first in the queue.
    const auto slow = exchange(u"1040"_qs);
    for (QThread* thread : threads)
        thread->start();
    for (QThread* thread : threads) {
        QVERIFY(thread->wait(5000)); // starting never blocks on the slow exchange
        delete thread;
    }
    // All 15 other exchanges have been queued by now. With this one still open, none of their
    // starts can have waited for it.
    QVERIFY(!slow->done); // the slow one is still being dripped

    QVERIFY(waitFor(slow));
    for (const auto& list : results)
        for (const auto& result : list) {
            QVERIFY(waitFor(result));
            QVERIFY(!result->error);
        }
    // The slow exchange was served first and alone; the box saw every request.
    const auto log = m_box.box()->requestLog();
    // One slow request plus three threads of five make 16. A lost or repeated request would change
    // the count.
    QCOMPARE(log.size(), 1 + 3 * perThread);
    QVERIFY(log[0].header.startsWith("1040"));
    QCOMPARE(SocketSemaphore::sharedInstance()->pendingCount(), 0);
}

void TestRequestRunner::exchangeStartedFromCompletionQueues() {
    auto second = std::make_shared<Result>();
    auto first = std::make_shared<Result>();
    // The completion runs on the link thread, the same thread that serves the queue. The inner
    // send must therefore only queue its exchange; waiting there for the answer would block the
    // thread that has to fetch it.
    m_command.send(
        u"1002"_qs, {}, [&, first, second](std::optional<QByteArray> body, OptionalError error) {
            first->body = body;
            first->error = error;
            // The next step of a chain starts inside the completion.
            m_command.send(u"1003"_qs, SocketContent(u"shutterspeed"_qs), recordInto(second));
            first->done = true;
        });
    QVERIFY(waitFor(first));
    QVERIFY(waitFor(second));
    QVERIFY(!first->error);
    QVERIFY(first->body->contains("Manufacturer:"));
    QVERIFY(!second->error);
    QVERIFY(second->body->startsWith("Label:"));
}

void TestRequestRunner::secondCallOnSameObjectKeepsBothCompletions() {
    // The slow first reply keeps that exchange open while the second starts on the same object. If
    // the object held just one completion, the second would replace the first.
    QVERIFY(m_box.box()->addFault(u"1003=drip:2"_qs, true));
    const auto shutter = exchange(u"1003"_qs, SocketContent(u"shutterspeed"_qs));
    const auto aperture = exchange(u"1003"_qs, SocketContent(u"aperture"_qs));
    QVERIFY(waitFor(shutter, 20000));
    QVERIFY(waitFor(aperture));
    QCOMPARE(shutter->calls, 1);
    QCOMPARE(aperture->calls, 1);
    // The two replies name different settings, so a mix-up between the completions would show even
    // though each ran once.
    QVERIFY(shutter->body->contains("Shutter"));
    QVERIFY(aperture->body->contains("Aperture"));

    const auto log = m_box.box()->requestLog();
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[0].content, QByteArray("shutterspeed"));
    QCOMPARE(log[1].content, QByteArray("aperture"));
}

void TestRequestRunner::guiDeliveryRunsOnGuiThread() {
    const auto result = exchange(u"1003"_qs, SocketContent(u"iso"_qs), Delivery::GuiThread);
    QVERIFY(waitFor(result));
    // The reply is an ordinary success, which would otherwise complete on the link thread, so this
    // thread is the result of the requested delivery alone.
    QCOMPARE(result->thread, QThread::currentThread());
    QVERIFY(!result->error);
}

void TestRequestRunner::missingOrBadAddressFailsAtOnce_data() {
    QTest::addColumn<QVariant>("address");
    QTest::newRow("none stored") << QVariant();
    QTest::newRow("empty") << QVariant(u""_qs);
    // 70000 is above 65535, the highest TCP port, so the address must be refused as a whole and
    // not cut down to some other port.
    QTest::newRow("port out of range") << QVariant(u"127.0.0.1:70000"_qs);
    QTest::newRow("port not a number") << QVariant(u"127.0.0.1:box"_qs);
}

void TestRequestRunner::missingOrBadAddressFailsAtOnce() {
    QFETCH(QVariant, address);
    ZUNODefaults::setIPAddress(address);
    const auto result = exchange(u"1001"_qs, SocketContent(u"0"_qs));
    // Called before the start returned, on this thread.
    QVERIFY(result->done);
    QCOMPARE(result->thread, QThread::currentThread());
    QCOMPARE(result->error->code, -100L);
    QCOMPARE(result->error->description, u"No IP address"_qs);
    // The box is running all the while, so an empty log shows that the failure came before any
    // connection was used.
    QVERIFY(m_box.box()->requestLog().isEmpty());
}

void TestRequestRunner::refusedConnection() {
    const ClosedPort refusing;
    QVERIFY(refusing.port() != 0);
    const quint16 closedPort = refusing.port();

    ZUNODefaults::setIPAddress(QStringLiteral("127.0.0.1:%1").arg(closedPort));
    const auto result = exchange(u"1001"_qs, SocketContent(u"0"_qs));
    QVERIFY(waitFor(result));
    // This code is positive, like those a box sends, so its sign does not tell where it came from;
    // the isBoxReply() check below does.
    QCOMPARE(result->error->code, 61L);
    QVERIFY(!result->error->description.isEmpty());
    QVERIFY(!result->error->isBoxReply());
}

void TestRequestRunner::refusedChainFromCompletions() {
    const ClosedPort refusing;
    QVERIFY(refusing.port() != 0);
    const quint16 closedPort = refusing.port();
    ZUNODefaults::setIPAddress(QStringLiteral("127.0.0.1:%1").arg(closedPort));

    // Each refused exchange starts the next one from its completion, as a
    // retrying caller would; the queue must neither lose one nor recurse.
    constexpr int chainLength = 300;
    // Counted up by completions on the link thread and read by the waiting test thread, hence
    // atomic.
    std::atomic<int> completed{0};
    // The function refers to itself and to locals of this test by reference, so the test must not
    // return before the chain has ended. The wait below sees to that.
    std::function<void()> startNext = [&] {
        m_command.send(u"1001"_qs, SocketContent(u"0"_qs),
                       [&](std::optional<QByteArray>, OptionalError error) {
                           // A QTest check would only return from this lambda, not from the test,
                           // and it would run outside the test's thread. Ending the process is the
                           // way to report a wrong error from here.
                           if (!error || error->code != 61)
                               qFatal("expected a refused connection");
                           // The 300th completion raises the count to 300 and starts nothing more,
                           // so the chain ends by itself at exactly the number the test waits for.
                           if (++completed < chainLength)
                               startNext();
                       });
    };
    startNext();
    QVERIFY(QTest::qWaitFor([&] { return completed.load() == chainLength; }, 30000));
    QCOMPARE(SocketSemaphore::sharedInstance()->pendingCount(), 0);
}

void TestRequestRunner::hostNameAddress() {
    // Uses a name in place of a numeric address, so the runner has to resolve it and still split
    // off the port after the colon.
    ZUNODefaults::setIPAddress(QStringLiteral("localhost:%1").arg(m_box.port()));
    const auto result = exchange(u"1003"_qs, SocketContent(u"iso"_qs));
    QVERIFY(waitFor(result));
    QVERIFY2(!result->error, qPrintable(result->error ? result->error->description : ""));
    QVERIFY(result->body->startsWith("Label:"));
}

void TestRequestRunner::logLineLeavesSecretsOut() {
    // Held in an optional so that capturing can be ended in the middle of the test, before the
    // checks run.
    std::optional<LogCapture> log(std::in_place, u"zuno.link.info=true"_qs);
    const auto plain = exchange(u"1003"_qs, SocketContent(u"shutterspeed"_qs));
    QVERIFY(waitFor(plain));
    m_command.setLogsContent(false);
    QSignalSpy receiveSize(NotificationCenter::sharedInstance(),
                           &NotificationCenter::ZUNOCameraReceiveSizeNotification);
    m_box.box()->setRawReply(u"1102"_qs, rawReply("2002,14,0", "Wrong password"));
    const auto secret = exchange(u"1102"_qs, SocketContent(QByteArray("Home,3,hunter2")));
    QVERIFY(waitFor(secret));
    // Put back before the checks, because a failing check leaves the test at once and later tests
    // share this command.
    m_command.setLogsContent(true);
    QCOMPARE(receiveSize.count(), 0); // a byte content would otherwise be announced whole
    // Copied out while the capture still exists; the reset on the next line destroys it.
    const QStringList lines = log->lines();
    log.reset();

    QVERIFY(lines.contains(u"-=-sent:1003,12,shutterspeed"_qs));
    // Code and length 14 are still logged, but nothing follows the second comma. The plain
    // exchange above shows the same line with its content.
    QVERIFY(lines.contains(u"-=-sent:1102,14,"_qs));
    for (const QString& line : lines)
        QVERIFY2(!line.contains(u"hunter2"_qs), qPrintable(line));
    // The box still got the whole content.
    QCOMPARE(m_box.box()->requestLog().last().content, QByteArray("Home,3,hunter2"));
}

// Runs the tests on the main thread under a QCoreApplication without any windows. That thread
// serves as the GUI thread wherever these tests compare against it.
QTEST_GUILESS_MAIN(TestRequestRunner)
#include "tst_requestrunner.moc"

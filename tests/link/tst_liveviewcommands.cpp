/*
 * Checks the live-view, movie, zoom and time-lapse clients against a simulated box, and the
 * decoding and turning of frames on their own without it. A live-view reply is a fixed header of
 * seven text fields followed by a JPEG; the tests build such bodies by hand, plant them as raw
 * replies and compare the focus data, the oriented picture or the error that comes back. They also
 * pin down the thread a completion runs on, which differs between commands and between success and
 * failure. The stored mirror and rotate settings affect a frame, so they are reset before a test.
 */
#include "CraftedFrame.h"
#include "LinkOutcome.h"
#include "TestEnvironment.h"
#include "base/ZUNODefaults.h"
#include "frames/AfFrameHeader.h"
#include "frames/FrameOrientation.h"
#include "link/commands/AddTimeLapseSocketClient.h"
#include "link/commands/DeleteTimeLapseSocketClient.h"
#include "link/commands/EndLiveViewSocketClient.h"
#include "link/commands/GetAfareaLiveViewSocketClient.h"
#include "link/commands/GetCameraZoomSocketClient.h"
#include "link/commands/GetTimeLapseSocketClient.h"
#include "link/commands/GetVideoImageSocketClient.h"
#include "link/commands/SetCameraZoomSocketClient.h"
#include "link/commands/SetLiveViewZoomSocketClient.h"
#include "link/commands/SetZoomPositionSocketClient.h"
#include "link/commands/StartLiveViewSocketClient.h"
#include "link/commands/TimeLapseParameter.h"
#include "link/commands/VideoModeStartSocketClient.h"
#include "link/commands/VideoModeStopSocketClient.h"
#include "link/commands/VideoRecordStartSocketClient.h"
#include "link/commands/VideoRecordStopSocketClient.h"
#include "link/table/CameraConfigModel.h"
#include "wire/WireFormat.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <atomic>

namespace {

// Collects the three values of a live-view completion and notes the thread that delivered them.
// The completion holds a pointer to this object, so the object must neither move nor go away
// before the completion has run.
struct FrameOutcome {
    std::atomic<bool> done{false};
    std::optional<QImage> image;
    std::optional<FocusModel> focus;
    OptionalError error;
    bool onGuiThread = false;

    GetAfareaLiveViewSocketClient::AfareaCompletion completion() {
        return [this](std::optional<QImage> picture, std::optional<FocusModel> model,
                      OptionalError failure) {
            image = std::move(picture);
            focus = std::move(model);
            error = std::move(failure);
            onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            // Set last: the completion can run on the link thread while the test thread polls this
            // flag, and the atomic store is what makes the plain members written above visible to
            // the reader that sees true.
            done = true;
        };
    }
    bool wait() {
        // Polling with qWaitFor keeps the event loop turning, so a completion queued to the main
        // thread can run. After 10 seconds it gives up and returns false.
        return QTest::qWaitFor([this] { return done.load(); }, 10000);
    }
};

// Like a good reply, but with a code of the caller's choice: "2002" with the body "Not recording"
// is announced as 2002,13,0.
QByteArray reply(const QByteArray& code, const QByteArray& body) {
    return WireFormat::encodeHeaderField(code + "," + QByteArray::number(body.size()) + ",0") +
           body;
}

// Pads with zero bytes to the width of one header field, so "1234" is followed by four of them.
// The last argument cuts longer text, which keeps the fields after it at their offsets.
QByteArray field(const QByteArray& text) {
    return text.leftJustified(AfFrameHeader::kFieldSize, '\0', true);
}

QByteArray jpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

// Every pixel a colour of its own, far apart so that JPEG keeps them apart.
QImage distinctPixels(int width, int height) {
    // Red carries x and green carries y, so the colour of a misplaced pixel tells where in the
    // source it came from.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x, y, 200)); // distinct up to 256 x 256
    return image;
}

QByteArray sentHeader(const BoxSimulator* box) {
    // value(0) yields an empty entry when nothing was logged, so the comparison fails cleanly
    // instead of reading past the end.
    return box->requestLog().value(0).header;
}

} // namespace

class TestLiveViewCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void headerFields_data();
    void headerFields();
    void orientation_data();
    void orientation();
    void rotateBeyondThreeTurnsThreeQuarters();
    void appViewSize_data();
    void appViewSize();

    void frameFillsFocusAndOrients();
    void shortFrameIsNothing_data();
    void shortFrameIsNothing();
    void brokenFrameIsUnknowError_data();
    void brokenFrameIsUnknowError();
    void frameErrorStaysOnLinkThread();

    void movieFrames();
    void movieContentNamesTheBrand_data();
    void movieContentNamesTheBrand();
    void mainThreadCompletions();
    void zoomRequests();
    void timeLapseTexts();

private:
    SimulatedBox m_box;
};

void TestLiveViewCommands::initTestCase() {
    isolateUserStores();
    QVERIFY(m_box.start());
}

// Mirror and rotate live in the stored defaults, not in the box, so resetting the box alone would
// let the orientation chosen by one test turn the frames of the next.
void TestLiveViewCommands::init() {
    m_box.reset();
    identifyAs(u"Canon"_qs, u"Canon EOS 80D"_qs);
    ZUNODefaults::setMirror(false);
    ZUNODefaults::setRotate(0);
}

void TestLiveViewCommands::headerFields_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("value");

    QTest::newRow("digits then zero bytes") << field("1234") << 1234.0;
    QTest::newRow("eight blanks") << QByteArray(8, ' ') << 0.0;
    // Eight digits leave no zero byte to end the number, so the parser has to stop at the field's
    // width or it would read on into the next field.
    QTest::newRow("all eight digits") << QByteArray("12345678") << 12345678.0;
    QTest::newRow("fraction") << field("12.5") << 12.5;
    QTest::newRow("trailing text") << field("77px") << 77.0;
    QTest::newRow("nothing numeric") << field("abc") << 0.0;
}

void TestLiveViewCommands::headerFields() {
    QFETCH(QByteArray, text);
    QFETCH(double, value);

    // The same text in every field but the status; a byte past the header
    // does not count.
    const QByteArray bytes = text.repeated(6) + field("2") + "9";
    const auto header = AfFrameHeader::decode(bytes);
    QVERIFY(header);
    // Focus x is the first field and view height the sixth, so both ends of the repeated run are
    // checked.
    QCOMPARE(header->focusX, value);
    QCOMPARE(header->viewHeight, value);
    QCOMPARE(header->focusStatus, 2);
    // One byte short of the header gives no value at all, not a partly filled one.
    QVERIFY(!AfFrameHeader::decode(bytes.left(55)));
}

void TestLiveViewCommands::orientation_data() {
    // Destination of source point (x, y), origin lower left: x' = a x + c y
    // + tx, y' = b x + d y + ty, with W and H the source's size.
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<int>("rotate");
    QTest::addColumn<QList<int>>("m"); // a b c d, then tx ty as (W factor, H factor)

    QTest::newRow("plain") << false << 0 << QList<int>{1, 0, 0, 1, 0, 0, 0, 0};
    // Traced for a 5 x 3 source: the top-left pixel has its centre at (0.5, 2.5), so x' = 3 - 2.5
    // = 0.5 and y' = 0.5. That is column 0, row 4 of the 3 x 5 result, the bottom left, so a
    // quarter turn goes counter-clockwise.
    QTest::newRow("quarter") << false << 1 << QList<int>{0, 1, -1, 0, 0, 1, 0, 0};
    QTest::newRow("half") << false << 2 << QList<int>{-1, 0, 0, -1, 1, 0, 0, 1};
    QTest::newRow("three quarters") << false << 3 << QList<int>{0, -1, 1, 0, 0, 0, 1, 0};
    QTest::newRow("mirror") << true << 0 << QList<int>{-1, 0, 0, 1, 1, 0, 0, 0};
    // Mirroring comes before the turn: x becomes W - x, and the quarter turn then gives (H - y, W
    // - x). Turning first and mirroring afterwards would give (y, x), which is the row for mirror
    // three quarters, so swapping the two steps is noticed here.
    QTest::newRow("mirror quarter") << true << 1 << QList<int>{0, -1, -1, 0, 0, 1, 1, 0};
    QTest::newRow("mirror half") << true << 2 << QList<int>{1, 0, 0, -1, 0, 0, 0, 1};
    QTest::newRow("mirror three quarters") << true << 3 << QList<int>{0, 1, 1, 0, 0, 0, 0, 0};
}

void TestLiveViewCommands::orientation() {
    QFETCH(bool, mirror);
    QFETCH(int, rotate);
    QFETCH(QList<int>, m);

    // Small, and large enough for whole blocks of the vector path plus ragged
    // edges on every side; a turned width of 68 gives rows aligned for the
    // streaming stores, 67 rows that are not.
    for (const QSize size : {QSize(5, 3), QSize(70, 67), QSize(70, 68)}) {
        const int w = size.width();
        const int h = size.height();
        const QImage source = distinctPixels(w, h);
        const QImage out = FrameOrientation::orient(source, mirror, rotate);
        const QSize expected = rotate % 2 ? QSize(h, w) : QSize(w, h);
        // Checked before the pixels, since the loop below computes its target positions from the
        // expected size.
        QCOMPARE(out.size(), expected);
        const double tx = m[4] * w + m[5] * h;
        const double ty = m[6] * w + m[7] * h;
        for (int row = 0; row < h; ++row) {
            for (int column = 0; column < w; ++column) {
                // Pixel centres, in coordinates with the origin at the lower left.
                const double x = column + 0.5;
                // Rows count down from the top while y counts up from the bottom, so the top row
                // of a 3-row image has y = 3 - 0 - 0.5 = 2.5.
                const double y = h - row - 0.5;
                const double x2 = m[0] * x + m[2] * y + tx;
                const double y2 = m[1] * x + m[3] * y + ty;
                // A mapped centre lies on a half, so taking 0.5 off leaves a whole number and the
                // cast to int loses nothing.
                const int column2 = int(x2 - 0.5);
                const int row2 = int(expected.height() - y2 - 0.5);
                QCOMPARE(out.pixel(column2, row2), source.pixel(column, row));
            }
        }
    }
}

void TestLiveViewCommands::rotateBeyondThreeTurnsThreeQuarters() {
    const QImage source = distinctPixels(4, 2);
    const QImage threeQuarters = FrameOrientation::orient(source, true, 3);
    // Turn counts outside 0 to 3 are accepted, negative ones included, and must give the same
    // pixels as 3.
    QCOMPARE(FrameOrientation::orient(source, true, 7), threeQuarters);
    QCOMPARE(FrameOrientation::orient(source, true, -1), threeQuarters);
    // 640 x 424 turned once: the lower-left pixel ends at the lower right.
    QImage frame(640, 424, QImage::Format_RGB32);
    frame.fill(Qt::black);
    frame.setPixel(0, 423, qRgb(255, 0, 0));
    const QImage turned = FrameOrientation::orient(frame, false, 1);
    QCOMPARE(turned.size(), QSize(424, 640));
    // By the quarter-turn formula the centre (0.5, 0.5) goes to x' = 424 - 0.5 = 423.5 and y' =
    // 0.5, which is column 423 in the last of 640 rows.
    QCOMPARE(turned.pixel(423, 639), qRgb(255, 0, 0));
}

void TestLiveViewCommands::appViewSize_data() {
    QTest::addColumn<int>("rotate");
    QTest::addColumn<QSizeF>("expected");

    QTest::newRow("0") << 0 << QSizeF(800, 600);
    // An odd number of turns keeps the height of 600 and narrows the width to 600 * 600 / 800 =
    // 450, so a 4:3 view becomes 3:4.
    QTest::newRow("1") << 1 << QSizeF(450, 600);
    QTest::newRow("2") << 2 << QSizeF(800, 600);
    QTest::newRow("3") << 3 << QSizeF(450, 600);
}

void TestLiveViewCommands::appViewSize() {
    QFETCH(int, rotate);
    QFETCH(QSizeF, expected);
    QCOMPARE(FocusModel::appViewSizeFor(QSizeF(800, 600), rotate), expected);
}

void TestLiveViewCommands::frameFillsFocusAndOrients() {
    ZUNODefaults::setMirror(true);
    ZUNODefaults::setRotate(1);
    const QImage picture = distinctPixels(6, 4);
    // The order of the fields is the format: focus x and y, block width and height, view width and
    // height, status. The JPEG starts directly behind the seventh field.
    const QByteArray body = field("2700") + field("1800.5") + field("600") + field("400") +
                            field("6000") + field("4000") + field("2") + jpeg(picture);
    m_box.box()->setRawReply(u"1021"_qs, reply("2001", body));

    FrameOutcome outcome;
    GetAfareaLiveViewSocketClient::sharedClient().getAfareaLiveView(QSizeF(800, 600),
                                                                    outcome.completion());
    QVERIFY(outcome.wait());
    QVERIFY(!outcome.error);
    // A delivered frame arrives on the GUI thread, unlike the empty and failed replies tested
    // below.
    QVERIFY(outcome.onGuiThread);
    QCOMPARE(sentHeader(m_box.box()), QByteArray("1021,0").leftJustified(20, '\0'));
    QVERIFY(outcome.focus);
    QCOMPARE(outcome.focus->orgFocusPos, QPointF(2700, 1800.5));
    QCOMPARE(outcome.focus->orgBlockSize, QSizeF(600, 400));
    QCOMPARE(outcome.focus->orgViewSize, QSizeF(6000, 4000));
    QCOMPARE(outcome.focus->focusStatus, 2);
    QCOMPARE(outcome.focus->appViewSize, QSizeF(450, 600));
    QVERIFY(outcome.image);
    QCOMPARE(outcome.image->size(), QSize(4, 6));
    // Mirrored, then a quarter turn: the source's top-left pixel ends at the
    // top left (its lower-left coordinates (x, y) go to (H - y, W - x)).
    const QImage decoded = QImage::fromData(jpeg(picture));
    // Compared with a decoded copy and not with the picture itself, because JPEG is lossy.
    // Encoding the same image again gives the same bytes, so both sides carry the same loss.
    QCOMPARE(outcome.image->pixel(0, 0), decoded.pixel(0, 0));
    // Source column 0, row 3 has its centre at (0.5, 0.5). It goes to (4 - 0.5, 6 - 0.5) = (3.5,
    // 5.5), which is column 3 of the top row.
    QCOMPARE(outcome.image->pixel(3, 0), decoded.pixel(0, 3));
}

void TestLiveViewCommands::shortFrameIsNothing_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("exactly the header") << 56;
    QTest::newRow("half a header") << 20;
    QTest::newRow("empty") << 0;
}

void TestLiveViewCommands::shortFrameIsNothing() {
    QFETCH(int, size);
    // The bytes are digits, so the length alone decides. Even a complete header of 56 bytes counts
    // as nothing when no picture byte follows, and the completion then gets neither a frame nor an
    // error.
    m_box.box()->setRawReply(u"1021"_qs, reply("2001", QByteArray(size, '1')));
    FrameOutcome outcome;
    GetAfareaLiveViewSocketClient::sharedClient().getAfareaLiveView(QSizeF(800, 600),
                                                                    outcome.completion());
    QVERIFY(outcome.wait());
    QVERIFY(!outcome.image);
    QVERIFY(!outcome.focus);
    QVERIFY(!outcome.error);
    QVERIFY(!outcome.onGuiThread);
}

void TestLiveViewCommands::brokenFrameIsUnknowError_data() {
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<QString>("description"); // what the error's text holds

    // Begins with the JPEG start marker FF D8 but holds no image behind it. The length of 13
    // covers those two bytes and the 11 characters of text.
    QTest::newRow("does not decode") << QByteArray("\xFF\xD8 not really", 13) << u"Unknow Error"_qs;
    // Refused from its header, and said so.
    QTest::newRow("declares 8192 x 8192")
        << CraftedFrame::jpegDeclaring(QSize(8192, 8192)) << u"declares 8192 × 8192 pixels"_qs;
}

// Live-view and movie frames alike.
void TestLiveViewCommands::brokenFrameIsUnknowError() {
    QFETCH(QByteArray, picture);
    QFETCH(QString, description);

    // Seven fields of "1" make a header that decodes, so the failure can come only from the
    // picture.
    m_box.box()->setRawReply(u"1021"_qs, reply("2001", field("1").repeated(7) + picture));
    FrameOutcome outcome;
    GetAfareaLiveViewSocketClient::sharedClient().getAfareaLiveView(QSizeF(800, 600),
                                                                    outcome.completion());
    QVERIFY(outcome.wait());
    QVERIFY(!outcome.image);
    QVERIFY(outcome.error);
    QCOMPARE(outcome.error->code, -999L);
    QVERIFY2(outcome.error->description.contains(description),
             qPrintable(outcome.error->description));
    QVERIFY(!outcome.onGuiThread);

    // The movie part runs as Nikon because its frames are JPEG. Here the picture is the whole
    // body, with no field header in front.
    identifyAs(u"Nikon"_qs, u"Nikon D750"_qs);
    m_box.box()->setRawReply(u"1026"_qs, reply("2001", picture));
    Outcome<QImage> movie;
    GetVideoImageSocketClient::sharedClient().getVideoLiveView(movie.completion());
    QVERIFY(movie.wait());
    QVERIFY(!movie.result);
    QCOMPARE(movie.error->code, -999L);
    QVERIFY2(movie.error->description.contains(description), qPrintable(movie.error->description));
}

void TestLiveViewCommands::frameErrorStaysOnLinkThread() {
    // Live view is off in the simulator: the box's own message.
    FrameOutcome outcome;
    GetAfareaLiveViewSocketClient::sharedClient().getAfareaLiveView(QSizeF(800, 600),
                                                                    outcome.completion());
    QVERIFY(outcome.wait());
    QVERIFY(outcome.error);
    // The code of the box's reply is passed through as the code of the error.
    QCOMPARE(outcome.error->code, 2002L);
    QVERIFY(!outcome.onGuiThread);

    // Through the simulator's live view, a frame of its scene.
    Outcome<QString> started;
    // Live view has to be running before the next request, so the start is waited for; asked too
    // early, the box would refuse the frame as above.
    StartLiveViewSocketClient::sharedClient().startLiveView(started.completion());
    QVERIFY(started.wait());
    QVERIFY(!started.error);
    FrameOutcome live;
    GetAfareaLiveViewSocketClient::sharedClient().getAfareaLiveView(QSizeF(800, 600),
                                                                    live.completion());
    QVERIFY(live.wait());
    QVERIFY(!live.error);
    QCOMPARE(live.image->size(), QSize(1056, 704));
    QCOMPARE(live.focus->orgViewSize, QSizeF(6000, 4000));
    Outcome<QString> ended;
    EndLiveViewSocketClient::sharedClient().endLiveView(ended.completion());
    QVERIFY(ended.wait());
    QVERIFY(!ended.error);
}

// The order of the steps matters: the Canon client has to see a YCbCr frame before the JPEG one,
// and the JPEG planted for it is used again for Nikon.
void TestLiveViewCommands::movieFrames() {
    // Canon frames come as YCbCr from the simulator and are converted.
    Outcome<QImage> canon;
    GetVideoImageSocketClient::sharedClient().getVideoLiveView(canon.completion());
    QVERIFY(canon.wait());
    QVERIFY(!canon.error);
    QCOMPARE(canon.result->size(), QSize(640, 424));
    QVERIFY(!canon.onGuiThread());

    // Once YCbCr has arrived, a Canon JPEG frame cannot be shown.
    m_box.box()->setRawReply(u"1026"_qs, reply("2001", jpeg(distinctPixels(8, 8))));
    Outcome<QImage> canonJpeg;
    GetVideoImageSocketClient::sharedClient().getVideoLiveView(canonJpeg.completion());
    QVERIFY(canonJpeg.wait());
    QVERIFY(!canonJpeg.result);
    QCOMPARE(canonJpeg.error->code, -999L);
    QCOMPARE(canonJpeg.error->description, u"Unknow Error"_qs);

    // Nikon frames are JPEG.
    identifyAs(u"Nikon"_qs, u"Nikon D750"_qs);
    // The raw reply planted above still answers 1026, so the same 8 x 8 JPEG that failed for Canon
    // decodes for Nikon.
    Outcome<QImage> nikon;
    GetVideoImageSocketClient::sharedClient().getVideoLiveView(nikon.completion());
    QVERIFY(nikon.wait());
    QVERIFY(!nikon.error);
    QCOMPARE(nikon.result->size(), QSize(8, 8));

    // Neither brand: nothing at all.
    identifyAs(u"Sony"_qs, u"Sony A7"_qs);
    Outcome<QImage> other;
    GetVideoImageSocketClient::sharedClient().getVideoLiveView(other.completion());
    QVERIFY(other.wait());
    // The completion still runs, with both arguments empty, so a caller can't take a missing error
    // as proof of an image.
    QVERIFY(!other.result);
    QVERIFY(!other.error);
}

void TestLiveViewCommands::movieContentNamesTheBrand_data() {
    QTest::addColumn<QString>("cameraName");
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("canon") << u"Canon"_qs << QByteArray("canon");
    QTest::newRow("nikon") << u"Nikon"_qs << QByteArray("nikon");
    QTest::newRow("no brand") << u"Sony"_qs << QByteArray();
}

void TestLiveViewCommands::movieContentNamesTheBrand() {
    QFETCH(QString, cameraName);
    QFETCH(QByteArray, content);

    identifyAs(cameraName, cameraName + u" X"_qs);
    const QByteArray length = QByteArray::number(content.size());
    // Takes the client and a pointer to its member function, so the four commands share one check.
    // The log is cleared at the start, which makes entry 0 the request of this command. A failed
    // comparison returns from the lambda only, and the next commands still run.
    const auto check = [&](auto& client, auto operation, const QByteArray& code) {
        m_box.box()->clearRequestLog();
        Outcome<QString> outcome;
        (client.*operation)(outcome.completion());
        QVERIFY(outcome.wait());
        const auto log = m_box.box()->requestLog();
        QCOMPARE(log.size(), 1);
        QCOMPARE(log[0].header, QByteArray(code + "," + length).leftJustified(20, '\0'));
        QCOMPARE(log[0].content, content);
    };
    check(VideoModeStartSocketClient::sharedClient(), &VideoModeStartSocketClient::videoModeStart,
          "1022");
    check(VideoRecordStartSocketClient::sharedClient(),
          &VideoRecordStartSocketClient::videoRecordStart, "1024");
    check(VideoRecordStopSocketClient::sharedClient(),
          &VideoRecordStopSocketClient::videoRecordStop, "1025");
    check(VideoModeStopSocketClient::sharedClient(), &VideoModeStopSocketClient::videoModeStop,
          "1023");
}

void TestLiveViewCommands::mainThreadCompletions() {
    // Record stop and the time-lapse poll complete on the GUI thread even
    // when they fail; record start completes where the link is.
    m_box.box()->setRawReply(u"1025"_qs, reply("2002", "Not recording"));
    Outcome<QString> stop;
    VideoRecordStopSocketClient::sharedClient().videoRecordStop(stop.completion());
    QVERIFY(stop.wait());
    // The body of a failed reply becomes the error's description.
    QCOMPARE(stop.error->description, u"Not recording"_qs);
    QVERIFY(stop.onGuiThread());

    m_box.box()->setRawReply(u"1017"_qs, reply("2003", ""));
    Outcome<QString> poll;
    GetTimeLapseSocketClient::sharedClient().getTimeLapse(poll.completion());
    QVERIFY(poll.wait());
    // With an empty body the error is still delivered and the code alone identifies it.
    QCOMPARE(poll.error->code, 2003L);
    QVERIFY(poll.onGuiThread());

    Outcome<QString> zoom;
    SetLiveViewZoomSocketClient::sharedClient().setLiveViewZoom(2, zoom.completion());
    QVERIFY(zoom.wait());
    QVERIFY(!zoom.error);
    QVERIFY(zoom.onGuiThread());

    Outcome<QString> start;
    VideoRecordStartSocketClient::sharedClient().videoRecordStart(start.completion());
    QVERIFY(start.wait());
    QVERIFY(!start.error);
    QVERIFY(!start.onGuiThread());
}

void TestLiveViewCommands::zoomRequests() {
    // The requests are waited for one after another, so their positions in the log below follow
    // the order of the calls.
    Outcome<QString> zoom;
    SetLiveViewZoomSocketClient::sharedClient().setLiveViewZoom(2, zoom.completion());
    QVERIFY(zoom.wait());
    Outcome<QString> position;
    SetZoomPositionSocketClient::sharedClient().setZoomPositionWithPosition(u"123,45"_qs,
                                                                            position.completion());
    QVERIFY(position.wait());
    QVERIFY(!position.error);
    Outcome<QString> set;
    SetCameraZoomSocketClient::sharedClient().setCameraZoomWithRequestCMD(5014, 700,
                                                                          set.completion());
    QVERIFY(set.wait());
    QVERIFY(!set.error);
    Outcome<ZoomModel> get;
    GetCameraZoomSocketClient::sharedClient().cameraZoomWithRequestCMD(4014, get.completion());
    QVERIFY(get.wait());
    QVERIFY(!get.error);
    // The simulator kept the 700 set just before, so reading after setting is part of the check.
    QCOMPARE(get.result->current(), u"700"_qs);
    QCOMPARE(get.result->top(), u"1000"_qs);

    const auto log = m_box.box()->requestLog();
    QCOMPARE(log.size(), 4);
    QCOMPARE(log[0].header, QByteArray("1039,1").leftJustified(20, '\0'));
    QCOMPARE(log[0].content, QByteArray("2"));
    QCOMPARE(log[1].content, QByteArray("zoomposition=123,45"));
    QCOMPARE(log[2].content, QByteArray("focusposition=700"));
    QCOMPARE(log[3].content, QByteArray("focusposition"));

    // Without a table the table-driven ones fail at once, without traffic.
    identifyAs(u"Sony"_qs, u"Sony A7"_qs);
    m_box.box()->clearRequestLog();
    bool failed = false;
    // The lambda writes to a local by reference and no wait follows: the failure has to be
    // reported before the call returns.
    SetZoomPositionSocketClient::sharedClient().setZoomPositionWithPosition(
        u"1,2"_qs, [&](std::optional<QString>, OptionalError e) {
            failed = e && e->description == u"Not Suppert"_qs;
        });
    QVERIFY(failed);
    // Only the probe reached the box.
    QVERIFY(drainLink());
    QCOMPARE(m_box.box()->requestLog().size(), 1);
}

void TestLiveViewCommands::timeLapseTexts() {
    QCOMPARE(TimeLapseParameter::text(10, 100, 5, 1),
             u"--wait-event=10 --frames=100 --interval=5 --af=1"_qs);
    // The text splits at the comma and the slash: 75 seconds, 3 taken, and 50 as the total, which
    // stays a string. Text of another shape, such as "idle", gives no value instead of zeros.
    const auto progress = TimeLapseParameter::progress(u"75,3/50"_qs);
    QVERIFY(progress);
    QCOMPARE(progress->seconds, 75);
    QCOMPARE(progress->taken, 3);
    QCOMPARE(progress->total, u"50"_qs);
    QVERIFY(!TimeLapseParameter::progress(u"idle"_qs));

    // Against the simulator: add, poll, cancel.
    Outcome<QString> add;
    AddTimeLapseSocketClient::sharedClient().addTimeLapse(
        1015, TimeLapseParameter::text(10, 100, 5, 1), add.completion());
    QVERIFY(add.wait());
    QVERIFY(!add.error);
    QCOMPARE(m_box.box()->requestLog().at(0).content,
             QByteArray("--wait-event=10 --frames=100 --interval=5 --af=1"));
    Outcome<QString> poll;
    GetTimeLapseSocketClient::sharedClient().getTimeLapse(poll.completion());
    QVERIFY(poll.wait());
    // The 100 comes from the --frames=100 of the request above, so the poll has to run between
    // adding and cancelling.
    QCOMPARE(TimeLapseParameter::progress(*poll.result)->total, u"100"_qs);
    Outcome<QString> cancel;
    DeleteTimeLapseSocketClient::sharedClient().deleteTimeLapse(cancel.completion());
    QVERIFY(cancel.wait());
    QVERIFY(!cancel.error);
}

// QImage works without a GUI application, so a core application is enough. Its thread is the one
// that the onGuiThread checks compare with.
QTEST_GUILESS_MAIN(TestLiveViewCommands)
#include "tst_liveviewcommands.moc"

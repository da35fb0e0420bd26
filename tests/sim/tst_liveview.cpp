// Live view, autofocus, zoom, movies and time-lapse of the simulated box,
// through real loopback TCP.
#include "BoxFixture.h"
#include "sim/SimClock.h"

#include <QImage>
#include <QTest>

namespace {

// Starts at the last byte so that the first one ends up lowest: 80 02 00 00 gives 0x280, which is
// 640. There is no bounds check, so the caller must know that four bytes exist at the offset. The
// quint8 cast keeps a byte such as 0x80 from being sign-extended over the higher bits.
quint32 littleEndian32(const QByteArray& bytes, int at) {
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// The seven 8-byte ASCII fields in front of a live-view frame.
QList<int> headerFields(const QByteArray& body) {
    QList<int> fields;
    // Going through constData() ends the text at the first zero byte, so "2700" padded with four
    // zeros reads as 2700. A field that is missing or not a number reads as 0.
    for (int i = 0; i < 7; ++i)
        fields << QByteArray(body.mid(i * 8, 8).constData()).toInt();
    return fields;
}

// The first byte ends up highest: 00 00 10 9A gives 4250. Used for the sizes and times in a
// QuickTime file, while the raw movie frames use the opposite order.
quint32 bigEndian32(const QByteArray& bytes, int at) {
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// "1,<entry>" lines of the event list, without the leading field.
QStringList eventEntries(const RawReply& reply) {
    QStringList entries;
    // Cuts at the first comma and keeps later ones, so "1,5,/DCIM/X" becomes "5,/DCIM/X". Entries
    // can themselves contain a comma, and they must stay whole to match the file list and to be
    // sent back as request content.
    for (const QString& line : reply.text().split(u'\n', Qt::SkipEmptyParts))
        entries << line.section(u',', 1);
    return entries;
}

// Mean absolute difference of the grey levels of two pictures of one size.
double meanDifference(const QImage& a, const QImage& b) {
    const QImage ga = a.convertToFormat(QImage::Format_Grayscale8);
    const QImage gb = b.convertToFormat(QImage::Format_Grayscale8);
    qint64 sum = 0;
    // The loops run over the first picture and read the same positions in the second, so callers
    // scale one to the other's size beforehand. Equal pictures give 0, black against white gives
    // 255.
    for (int y = 0; y < ga.height(); ++y) {
        for (int x = 0; x < ga.width(); ++x)
            sum += std::abs(int(ga.constScanLine(y)[x]) - int(gb.constScanLine(y)[x]));
    }
    return double(sum) / (qint64(ga.width()) * ga.height());
}

QImage frameImage(const QByteArray& body) {
    // The seven fields of eight bytes take up 56 bytes, and the JPEG starts right after them. Data
    // that does not decode gives a null image, whose size then fails the comparison in the test.
    return QImage::fromData(body.mid(56), "JPEG");
}

// Mean luminance step between horizontal neighbours: rises with sharpness.
double sharpness(const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // Blur evens out fine detail and so lowers the sum: a lone bright pixel 0,200,0 adds 400, but
    // smeared to 0,50,100,50,0 it adds 200. Values are comparable between frames of the same size
    // and scene, which is how the tests use them.
    qint64 sum = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 1; x < grey.width(); ++x)
            sum += std::abs(int(line[x]) - int(line[x - 1]));
    }
    return double(sum) / (qint64(grey.width()) * grey.height());
}

// Neighbours that differ strongly: edges per picture.
int edgeCount(const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // A step of 61 counts and one of 60 does not. An edge smeared over several pixels breaks into
    // small steps and may not count at all, so the pictures compared should be in focus.
    int edges = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 1; x < grey.width(); ++x)
            edges += std::abs(int(line[x]) - int(line[x - 1])) > 60;
    }
    return edges;
}

} // namespace

// The live-view tests share one path: switch it on with 1007, change a setting, fetch a frame with
// 1021, then read its fields or decode its picture. The time-lapse and recording tests put the
// box's clock in manual mode and advance it in milliseconds, so long jobs finish at once and the
// countdowns are exact. Settings live in the box between requests, so the order of the calls
// within a test matters.
class TestLiveView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_box.start()); }
    void init() {
        m_box.reset();
        // A failed check returns from its test early, so a test cannot be relied on to put the
        // clock back itself. Doing it here gives the next one running time again.
        m_box.box()->clock().setManual(false);
    }

    void framesCarryFocusData_data();
    void framesCarryFocusData();
    void frameNeedsLiveView();
    void sharpnessRisesTowardFocusPoint();
    void autofocusReportsFocused_data();
    void autofocusReportsFocused();
    void zoomCrops();
    void focusFrameFollowsZoomPosition();
    void timeLapseRunsOnTheBoxClock();
    void timeLapseRejectsBadJobs_data();
    void timeLapseRejectsBadJobs();
    void movieFramesPerBrand();
    void recordingMakesAMovieFile_data();
    void recordingMakesAMovieFile();
    void timeLapseFramesGoOnTheCard_data();
    void timeLapseFramesGoOnTheCard();

private:
    RawReply frame() { return m_box.ask("1021"); }
    RawReply set(const QByteArray& content) { return m_box.ask("1004", content); }

    BoxFixture m_box;
};

void TestLiveView::framesCarryFocusData_data() {
    QTest::addColumn<QString>("personality");
    QTest::addColumn<QList<int>>("fields");

    // Canon reports the frame's top-left corner, Nikon its centre.
    QTest::newRow("canon") << QStringLiteral("canon")
                           << QList<int>{2700, 1800, 600, 400, 6000, 4000, 0};
    // Both rows describe a frame in the middle of the picture. For Canon the corner is (6000 -
    // 600) / 2 = 2700 and (4000 - 400) / 2 = 1800; for Nikon the centre is 6016 / 2 = 3008 and
    // 4016 / 2 = 2008.
    QTest::newRow("nikon") << QStringLiteral("nikon")
                           << QList<int>{3008, 2008, 640, 424, 6016, 4016, 0};
}

void TestLiveView::framesCarryFocusData() {
    QFETCH(QString, personality);
    QFETCH(QList<int>, fields);

    QVERIFY(m_box.box()->setPersonality(personality));
    QCOMPARE(m_box.ask("1007").code(), QStringLiteral("2001"));
    const RawReply reply = frame();
    QCOMPARE(reply.code(), QStringLiteral("2001"));
    QCOMPARE(reply.size().toInt(), reply.body().size());
    QCOMPARE(headerFields(reply.body()), fields);
    // Unused bytes of each field are zero.
    QCOMPARE(reply.body().at(4), '\0');
    // The JPEG has this size for both brands, while the fields count in the full picture's 6000 by
    // 4000 or 6016 by 4016. A position must be scaled before it is used on the frame.
    QCOMPARE(frameImage(reply.body()).size(), QSize(1056, 704));
}

void TestLiveView::frameNeedsLiveView() {
    // The same request is refused before 1007, answered after it and refused again after 1008, so
    // the result depends on the live-view state alone.
    QCOMPARE(frame().code(), QStringLiteral("2002"));
    QCOMPARE(m_box.ask("1007").code(), QStringLiteral("2001"));
    QCOMPARE(frame().code(), QStringLiteral("2001"));
    QCOMPARE(m_box.ask("1008").code(), QStringLiteral("2001"));
    QCOMPARE(frame().code(), QStringLiteral("2002"));
}

void TestLiveView::sharpnessRisesTowardFocusPoint() {
    m_box.ask("1007");
    double previous = 0;
    // The positions must stay in ascending order up to 620, the sharp point, because each value is
    // compared with the one before it. The first one just has to beat zero.
    for (const QByteArray position : {"100", "400", "540", "620"}) {
        QCOMPARE(set("focusposition=" + position).code(), QStringLiteral("2001"));
        const double value = sharpness(frameImage(frame().body()));
        QVERIFY2(value > previous, position.constData());
        previous = value;
    }
    // Past the sharp point it falls again.
    set("focusposition=900");
    QVERIFY(sharpness(frameImage(frame().body())) < previous);
}

void TestLiveView::autofocusReportsFocused_data() {
    QTest::addColumn<QString>("personality");
    QTest::addColumn<QByteArray>("autofocus");
    QTest::addColumn<QByteArray>("manualFocus");

    // The two brands take different content for the same action: Canon sends the bare name for
    // autofocus, Nikon needs "=1".
    QTest::newRow("canon") << QStringLiteral("canon") << QByteArray("autofocusdrive")
                           << QByteArray("manualfocusdrive=4");
    QTest::newRow("nikon") << QStringLiteral("nikon") << QByteArray("autofocusdrive=1")
                           << QByteArray("manualfocusdrive=160");
}

void TestLiveView::autofocusReportsFocused() {
    QFETCH(QString, personality);
    QFETCH(QByteArray, autofocus);
    QFETCH(QByteArray, manualFocus);

    QVERIFY(m_box.box()->setPersonality(personality));
    m_box.ask("1007");
    set("focusposition=200");
    const RawReply blurred = frame();
    // Index 6 is the focus state: 0 here, with the lens at 200, and 2 once autofocus has
    // succeeded.
    QCOMPARE(headerFields(blurred.body()).at(6), 0);

    QCOMPARE(set(autofocus).code(), QStringLiteral("2001"));
    const RawReply focused = frame();
    QCOMPARE(headerFields(focused.body()).at(6), 2);
    QCOMPARE(m_box.ask("1003", "focusposition").value(QStringLiteral("Current")),
             QStringLiteral("620"));
    // The picture has to get sharper as well, so a changed focus state without a moved lens would
    // not pass.
    QVERIFY(sharpness(frameImage(focused.body())) > sharpness(frameImage(blurred.body())));

    // Moving the lens by hand loses the focus.
    QCOMPARE(set(manualFocus).code(), QStringLiteral("2001"));
    QCOMPARE(headerFields(frame().body()).at(6), 0);
}

void TestLiveView::zoomCrops() {
    m_box.ask("1007");
    set("focusposition=620");
    const QImage whole = frameImage(frame().body());
    QCOMPARE(m_box.ask("1039", "2").code(), QStringLiteral("2001"));
    // The crop is enlarged to the full frame size, so a row of it crosses roughly a third as many
    // edges as before. Asking for fewer than half leaves room for the scene's uneven detail. The
    // lens was put at the sharp point first, as blur would leave few edges to count.
    const QImage zoomed = frameImage(frame().body());
    QCOMPARE(zoomed.size(), whole.size());
    // A third of the picture across the whole frame: far fewer edges.
    QVERIFY(edgeCount(zoomed) < edgeCount(whole) / 2);
    QCOMPARE(m_box.ask("1039", "0").code(), QStringLiteral("2001"));
    // An exact match needs the scene to be drawn the same way for both frames, and zoom 0 to bring
    // back the full view.
    QCOMPARE(frameImage(frame().body()), whole);
    QCOMPARE(m_box.ask("1039", "9").code(), QStringLiteral("2002"));
}

void TestLiveView::focusFrameFollowsZoomPosition() {
    m_box.ask("1007");
    // No brand is chosen here, so the box answers as its default Canon and the two numbers come
    // back unchanged as the frame's corner.
    QCOMPARE(m_box.ask("1020", "zoomposition=1200,900").code(), QStringLiteral("2001"));
    const QList<int> fields = headerFields(frame().body());
    QCOMPARE(fields.at(0), 1200);
    QCOMPARE(fields.at(1), 900);
}

void TestLiveView::timeLapseRunsOnTheBoxClock() {
    SimClock& clock = m_box.box()->clock();
    // Time has to stand still before the job starts, or the first countdown might no longer read
    // 10.
    clock.setManual(true);
    QCOMPARE(m_box.ask("1017").text(), QStringLiteral("idle"));
    QCOMPARE(m_box.ask("1015", "--wait-event=10 --frames=3 --interval=5 --af=1").code(),
             QStringLiteral("2001"));
    // The text gives the seconds to the next frame, then the frames taken out of the total.
    QCOMPARE(m_box.ask("1017").text(), QStringLiteral("10,0/3"));
    // One job at a time.
    QCOMPARE(m_box.ask("1015", "--wait-event=0 --frames=1 --interval=1 --af=0").code(),
             QStringLiteral("2002"));
    clock.advance(10000);
    QCOMPARE(m_box.ask("1017").text(), QStringLiteral("5,1/3"));
    // This brings the time to 17 s. Frames fell due at 10 s and 15 s, and the third is due at 20
    // s, hence 3 seconds left and 2 of 3 taken.
    clock.advance(7000);
    QCOMPARE(m_box.ask("1017").text(), QStringLiteral("3,2/3"));
    // At 20 s the third frame completes the job, and the box can take a new one.
    clock.advance(3000);
    QCOMPARE(m_box.ask("1017").text(), QStringLiteral("idle"));

    // Cancelled before its first frame.
    QCOMPARE(m_box.ask("1015", "--wait-event=60 --frames=10 --interval=2 --af=0").code(),
             QStringLiteral("2001"));
    QCOMPARE(m_box.ask("1016").code(), QStringLiteral("2001"));
    QCOMPARE(m_box.ask("1017").text(), QStringLiteral("idle"));
}

void TestLiveView::timeLapseRejectsBadJobs_data() {
    QTest::addColumn<QByteArray>("parameter");

    // Apart from this one, each row breaks a single rule and keeps the other options valid, so the
    // refusal can be traced to that rule.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("missing af") << QByteArray("--wait-event=1 --frames=2 --interval=3");
    QTest::newRow("no frames") << QByteArray("--wait-event=1 --frames=0 --interval=3 --af=0");
    QTest::newRow("zero interval") << QByteArray("--wait-event=1 --frames=2 --interval=0 --af=0");
    QTest::newRow("not a number") << QByteArray("--wait-event=x --frames=2 --interval=3 --af=0");
}

void TestLiveView::timeLapseRejectsBadJobs() {
    QFETCH(QByteArray, parameter);
    QCOMPARE(m_box.ask("1015", parameter).code(), QStringLiteral("2002"));
    // A refused job must not leave a half-started one behind.
    QCOMPARE(m_box.ask("1017").text(), QStringLiteral("idle"));
}

void TestLiveView::movieFramesPerBrand() {
    QCOMPARE(m_box.ask("1022", "canon").code(), QStringLiteral("2001"));
    // The frame size changes while streaming, cycling back to the first; a
    // new movie mode restarts the cycle.
    const auto frameSize = [this] {
        const QByteArray frame = m_box.ask("1026").body();
        // Four bytes of tag and two 4-byte sizes make 12, which must be there before the sizes are
        // read. An empty QSize stands for a bad frame and matches none of the expected sizes.
        if (!frame.startsWith("YUV2") || frame.size() < 12)
            return QSize();
        const QSize size(int(littleEndian32(frame, 4)), int(littleEndian32(frame, 8)));
        // Two bytes per pixel follow the 12-byte header, so a 640 by 424 frame has 12 + 542720 =
        // 542732 bytes.
        return frame.size() == 12 + 2 * size.width() * size.height() ? size : QSize();
    };
    // There are three sizes; the fourth entry repeats the first to show the wrap-around.
    const QList<QSize> cycle{{640, 424}, {320, 240}, {1056, 704}, {640, 424}};
    for (const QSize& expected : cycle)
        QCOMPARE(frameSize(), expected);
    // After four frames the next size would be 320 by 240. Getting 640 by 424 instead shows that
    // the cycle began again.
    QCOMPARE(m_box.ask("1022", "canon").code(), QStringLiteral("2001"));
    QCOMPARE(frameSize(), QSize(640, 424));

    QVERIFY(m_box.box()->setPersonality(QStringLiteral("nikon")));
    const QByteArray nikon = m_box.ask("1026").body();
    // Nikon frames are bare JPEGs, which begin with FF D8, and have no size header in front.
    QVERIFY(nikon.startsWith("\xFF\xD8"));
    QCOMPARE(QImage::fromData(nikon, "JPEG").size(), QSize(1056, 704));
}

void TestLiveView::recordingMakesAMovieFile_data() {
    QTest::addColumn<QString>("personality");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("canon") << u"canon"_qs << u"MVI_0004.MOV"_qs << u"MVI_0005.MOV"_qs;
    QTest::newRow("nikon") << u"nikon"_qs << u"DSC_0004.MOV"_qs << u"DSC_0005.MOV"_qs;
}

void TestLiveView::recordingMakesAMovieFile() {
    QFETCH(QString, personality);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QVERIFY(m_box.box()->setPersonality(personality));
    SimClock& clock = m_box.box()->clock();
    clock.setManual(true);

    // Stopping with nothing running is refused, and so is starting twice. The refused second start
    // must not disturb the running recording, whose length is checked further down.
    QCOMPARE(m_box.ask("1025").code(), QStringLiteral("2002"));
    QCOMPARE(m_box.ask("1024").code(), QStringLiteral("2001"));
    QCOMPARE(m_box.ask("1024").code(), QStringLiteral("2002"));
    clock.advance(4250);
    const RawReply stop = m_box.ask("1025");
    QCOMPARE(stop.code(), QStringLiteral("2001"));
    QCOMPARE(stop.text(), first);
    QCOMPARE(stop.event(), QStringLiteral("1")); // on the card, not reported yet

    // Listed, reported once, and served like any file on the card.
    const QStringList events = eventEntries(m_box.ask("1027"));
    QCOMPARE(events.size(), 1);
    const QString entry = events[0];
    QVERIFY2(entry.endsWith(u'/' + first), qPrintable(entry));
    QCOMPARE(m_box.ask("1038").text().split(u'\n', Qt::SkipEmptyParts).last(), entry);
    QCOMPARE(m_box.ask("1027").text(), QString());

    // The thumbnail is the scene the camera saw, scaled down.
    const QImage thumb = QImage::fromData(m_box.ask("1012", entry.toLatin1()).body(), "JPEG");
    QCOMPARE(thumb.width(), 160);
    // Live view is switched on just to get the scene for comparison.
    QCOMPARE(m_box.ask("1007").code(), QStringLiteral("2001"));
    const QImage scene = frameImage(frame().body())
                             .scaled(thumb.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QVERIFY2(meanDifference(thumb, scene) < 2,
             qPrintable(QString::number(meanDifference(thumb, scene))));
    // The limit of 2 allows for JPEG loss and scaling. This counter-check shows the scene is
    // varied enough for the measure to notice a wrong picture, here one turned upside down.
    QVERIFY(meanDifference(thumb, scene.mirrored(true, true)) > 5);

    // A QuickTime container whose top-level boxes fill the file exactly:
    // ftyp, moov with the recorded duration, the label, the first frame.
    const QByteArray movie = m_box.ask("1013", entry.toLatin1()).body();
    QStringList types;
    QHash<QString, QByteArray> payloads;
    for (qsizetype at = 0; at < movie.size();) {
        const qsizetype size = bigEndian32(movie, int(at));
        // A box's size includes its own 8 bytes of size and type. Anything smaller is rejected,
        // since a size of 0 would keep the loop in place for ever, and a box may not reach past
        // the end of the file.
        QVERIFY(size >= 8 && at + size <= movie.size());
        types << QString::fromLatin1(movie.mid(at + 4, 4));
        payloads.insert(types.last(), movie.mid(at + 8, size - 8));
        at += size;
    }
    // The extra parentheses stop the preprocessor from splitting the braced list at its commas.
    QCOMPARE(types, (QStringList{u"ftyp"_qs, u"moov"_qs, u"free"_qs, u"mdat"_qs}));
    QVERIFY(payloads[u"ftyp"_qs].startsWith("qt  "));
    const QByteArray moov = payloads[u"moov"_qs];
    // The moov payload starts with a nested box: four bytes of size, then its type, then its
    // content at offset 8. In that content the time scale is at 12 and the duration at 16, so 4250
    // units at 1000 per second are the 4.25 s the clock was advanced.
    QCOMPARE(moov.mid(4, 4), QByteArray("mvhd"));
    QCOMPARE(bigEndian32(moov, 8 + 12), 1000u); // time scale
    QCOMPARE(bigEndian32(moov, 8 + 16), 4250u); // duration
    QVERIFY(payloads[u"free"_qs].contains("placeholder movie"));
    QCOMPARE(QImage::fromData(payloads[u"mdat"_qs], "JPEG").size(), QSize(1056, 704));

    // Leaving movie mode ends a recording too, with a file of its own.
    QCOMPARE(m_box.ask("1024").code(), QStringLiteral("2001"));
    QCOMPARE(m_box.ask("1023").code(), QStringLiteral("2001"));
    const QStringList later = eventEntries(m_box.ask("1027"));
    QCOMPARE(later.size(), 1);
    QVERIFY(later[0].endsWith(u'/' + second));
    // The whole entry is sent back, including the number that Canon puts before the path. Once
    // deleted, the file must be gone from the list.
    QCOMPARE(m_box.ask("1014", later[0].toLatin1()).code(), QStringLiteral("2001"));
    QVERIFY(!m_box.ask("1038").text().contains(second));
}

void TestLiveView::timeLapseFramesGoOnTheCard_data() {
    QTest::addColumn<QString>("personality");
    QTest::addColumn<QString>("pattern");
    // Canon entries have a number and a comma before the path, Nikon entries are the path alone.
    // Three frames have to take the numbers 0004 to 0006.
    QTest::newRow("canon") << u"canon"_qs << u"^\\d+,/DCIM/100CANON/IMG_000[4-6]\\.JPG$"_qs;
    QTest::newRow("nikon") << u"nikon"_qs << u"^/DCIM/100NIKON/DSC_000[4-6]\\.JPG$"_qs;
}

void TestLiveView::timeLapseFramesGoOnTheCard() {
    QFETCH(QString, personality);
    QFETCH(QString, pattern);
    QVERIFY(m_box.box()->setPersonality(personality));
    SimClock& clock = m_box.box()->clock();
    clock.setManual(true);
    QCOMPARE(m_box.ask("1015", "--wait-event=2 --frames=3 --interval=5 --af=0").code(),
             QStringLiteral("2001"));
    clock.advance(1000);
    QCOMPARE(m_box.ask("1017").event(), QStringLiteral("0"));
    clock.advance(1500); // the first frame has been written
    const RawReply progress = m_box.ask("1017");
    // At 2.5 s the first frame, due at 2 s, is done and the next is due at 7 s. The 4.5 s left are
    // reported as 5, so the countdown rounds up.
    QCOMPARE(progress.text(), QStringLiteral("5,1/3"));
    clock.advance(1500);
    // Every reply carries the event flag, so a plain progress request is enough to learn that a
    // file is waiting to be fetched with 1027.
    QCOMPARE(m_box.ask("1017").event(), QStringLiteral("1"));
    const QStringList first = eventEntries(m_box.ask("1027"));
    QCOMPARE(first.size(), 1);

    // The time is now 24 s, well past the last frame at 12 s.
    clock.advance(20000);
    QCOMPARE(m_box.ask("1017").text(), QStringLiteral("idle"));
    clock.advance(1000);
    // The first entry was already handed out and is not repeated, so the two answers are joined to
    // get all three.
    QStringList entries = first + eventEntries(m_box.ask("1027"));
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries.removeDuplicates(), 0);
    for (const QString& entry : entries) {
        QVERIFY2(QRegularExpression(pattern).match(entry).hasMatch(), qPrintable(entry));
        QCOMPARE(QImage::fromData(m_box.ask("1013", entry.toLatin1()).body(), "JPEG").size(),
                 QSize(1536, 1024));
        QVERIFY(!QImage::fromData(m_box.ask("1012", entry.toLatin1()).body(), "JPEG").isNull());
    }
    // The card held three files before the job. Skipping them leaves the new frames, in the order
    // they were reported.
    QCOMPARE(m_box.ask("1038").text().split(u'\n', Qt::SkipEmptyParts).mid(3), entries);
}

// The guiless main still provides the event loop the sockets need, and QImage can decode and scale
// without a GUI application.
QTEST_GUILESS_MAIN(TestLiveView)
#include "tst_liveview.moc"

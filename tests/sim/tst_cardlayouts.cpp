// The card layouts the album is tested against, through real loopback TCP:
// what an album card lists for each brand, a card of thousands of files, and
// the per-file thumbnail and delete faults.
#include "BoxFixture.h"
#include "sim/CardStore.h"
#include "sim/GeneratedBytes.h"

#include <QImage>
#include <QTest>

// All tests share one box. A test gives the card store a layout, resets the box so that it builds
// a card from it, then sends back the lines that 1038 listed as the parameter of 1012, 1013 or
// 1014.
class TestCardLayouts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_box.start()); }
    // The layout is static state of CardStore. Qt Test runs this after each test function and data
    // row, failed ones included, so twoCardsShareNames() can rely on the default card whatever ran
    // before it.
    void cleanup() { CardStore::setLayoutForNewCards(CardLayout()); }

    void parse_data();
    void parse();
    void albumCard_data();
    void albumCard();
    void thousandsOfFiles();
    void thumbnailAndDeleteFaults();
    void twoCardsShareNames();
    void largeFileStreams();

private:
    // Sets the layout before the reset, because it applies to cards made afterwards. The returned
    // lines keep the box's order, and SkipEmptyParts drops the empty piece a closing newline would
    // leave.
    QStringList listOn(const QString& personality, const CardLayout& layout) {
        CardStore::setLayoutForNewCards(layout);
        m_box.box()->resetTo(personality);
        return m_box.ask("1038").text().split(u'\n', Qt::SkipEmptyParts);
    }
    BoxFixture m_box;
};

void TestCardLayouts::parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    QTest::newRow("fresh") << "fresh" << true << int(CardLayout::Kind::Fresh) << 0;
    QTest::newRow("album") << "album" << true << int(CardLayout::Kind::Album) << 0;
    QTest::newRow("files") << "files:5000" << true << int(CardLayout::Kind::Files) << 5000;
    // On refused rows the kind and count are fillers: parse() compares them only when a layout
    // came back.
    QTest::newRow("no count") << "files:" << false << 0 << 0;
    QTest::newRow("zero") << "files:0" << false << 0 << 0;
    QTest::newRow("too many") << "files:100001" << false << 0 << 0;
    QTest::newRow("unknown") << "big" << false << 0 << 0;
    QTest::newRow("large") << "large:300" << true << int(CardLayout::Kind::Large) << 300;
    QTest::newRow("large zero") << "large:0" << false << 0 << 0;
    QTest::newRow("large too big") << "large:4097" << false << 0 << 0;
}

void TestCardLayouts::parse() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, kind);
    QFETCH(int, count);
    const auto layout = CardLayout::parse(text);
    QCOMPARE(layout.has_value(), valid);
    if (layout) {
        QCOMPARE(int(layout->kind), kind);
        QCOMPARE(layout->fileCount, count);
    }
}

void TestCardLayouts::albumCard_data() {
    QTest::addColumn<QString>("personality");
    QTest::addColumn<QStringList>("expected");
    // The rows cover awkward cases: one file name in two folders (3000 and 3001), JPG and CR2
    // pairs, a jump in the keys from 3010 to 3200, and at the end a short key, no key and a key
    // that is not a number.
    QTest::newRow("canon")
        << "canon"
        << QStringList{"3000,/DCIM/100CANON/IMG_0001.JPG", "3001,/DCIM/101CANON/IMG_0001.JPG",
                       "3002,/DCIM/100CANON/IMG_0001.CR2", "3003,/DCIM/100CANON/IMG_0002.JPG",
                       "3004,/DCIM/100CANON/IMG_0003.JPG", "3005,/DCIM/100CANON/IMG_0003.CR2",
                       "3006,/DCIM/101CANON/IMG_0003.CR2", "3007,/DCIM/100CANON/MVI_0004.MOV",
                       "3008,/DCIM/100CANON/IMG_0005.JPG", "3009,/DCIM/100CANON/MVI_0006.MP4",
                       "3010,/DCIM/100CANON/MVI_0007.AVI", "3200,/DCIM/101CANON/IMG_0002.JPG",
                       "999,/DCIM/100CANON/IMG_0008.JPG",  "/DCIM/102CANON/IMG_0009.JPG",
                       "X1,/DCIM/102CANON/IMG_0010.JPG"};
    // These entries have no key in front, so the whole line is the card path.
    QTest::newRow("nikon") << "nikon"
                           << QStringList{
                                  "/DCIM/100NIKON/DSC_0001.JPG", "/DCIM/100NIKON/DSC_0001.NEF",
                                  "/DCIM/100NIKON/DSC_0002.JPG", "/DCIM/100NIKON/DSC_0003.MOV",
                                  "/DCIM/100NIKON/DSC_0004.JPG", "/DCIM/101NIKON/DSC_0001.JPG",
                                  "/DCIM/101NIKON/DSC_0005.JPG"};
}

void TestCardLayouts::albumCard() {
    QFETCH(QString, personality);
    QFETCH(QStringList, expected);
    // The list comparison covers order as well as content, so a change in how the card sorts its
    // entries fails here too.
    const QStringList listed = listOn(personality, CardLayout::parse(u"album").value());
    QCOMPARE(listed, expected);
    // Every file is fetched by entry or by card path: pictures with real
    // thumbnails, movies with stand-in bytes. Nothing is "new" on the card.
    for (const QString& entry : listed) {
        // The whole entry is sent, key included. QImage::fromData() gives a null image for bytes
        // it can't decode, so this proves a real picture and not just a non-empty reply.
        const RawReply thumbnail = m_box.ask("1012", entry.toLatin1());
        QVERIFY2(!QImage::fromData(thumbnail.body()).isNull(), qPrintable(entry));
        // Field -1 is the last one: "3000,/DCIM/100CANON/IMG_0001.JPG" gives the path, and an
        // entry without a comma gives itself.
        QVERIFY(!m_box.ask("1013", entry.section(u',', -1).toLatin1()).body().isEmpty());
    }
    QVERIFY(m_box.ask("1027").text().isEmpty());
    // A capture after the layout gets a name and key of its own.
    QCOMPARE(m_box.ask("1036", "0").code(), u"2001"_qs);
    // Moves the box's own clock on instead of waiting in real time.
    m_box.box()->clock().advance(1000);
    const QStringList after = m_box.ask("1038").text().split(u'\n', Qt::SkipEmptyParts);
    // Without growth the loop below would have nothing to check and would pass. The loop also
    // counts on new entries coming after the old ones.
    QVERIFY(after.size() > listed.size());
    for (qsizetype i = listed.size(); i < after.size(); ++i)
        QVERIFY2(!listed.contains(after.at(i)), qPrintable(after.at(i)));
}

void TestCardLayouts::thousandsOfFiles() {
    CardLayout layout;
    layout.kind = CardLayout::Kind::Files;
    layout.fileCount = 5000;
    const QStringList listed = listOn(QStringLiteral("canon"), layout);
    QCOMPARE(listed.size(), 5000);
    // A set drops duplicates, so an equal size means that no entry is listed twice.
    QCOMPARE(QSet<QString>(listed.cbegin(), listed.cend()).size(), 5000);
    QCOMPARE(listed.first(), u"3000,/DCIM/100CANON/IMG_0001.JPG"_qs);
    // Keys run on from 3000, so the last of 5000 files has 3000 + 5000 - 1 = 7999.
    QCOMPARE(listed.last(), u"7999,/DCIM/104CANON/IMG_5000.CR2"_qs);
    QCOMPARE(listed.filter(u".MOV"_qs).size(), 100);
    QVERIFY(!QImage::fromData(m_box.ask("1012", listed.at(4321).toLatin1()).body()).isNull());
}

void TestCardLayouts::thumbnailAndDeleteFaults() {
    CardLayout layout = CardLayout::parse(u"album").value();
    // Faults are keyed by card path alone, though the requests below send the full entry. A count
    // of 2 fails two requests and lets the third through; -1 keeps failing.
    layout.thumbnailFaults.insert(u"/DCIM/100CANON/IMG_0002.JPG"_qs, 2);
    layout.thumbnailFaults.insert(u"/DCIM/100CANON/IMG_0003.JPG"_qs, -1);
    layout.deleteFaults.insert(u"/DCIM/100CANON/IMG_0005.JPG"_qs);
    // Called for the reset only; the list is not needed.
    listOn(QStringLiteral("canon"), layout);
    const QByteArray twice = "3003,/DCIM/100CANON/IMG_0002.JPG";
    QCOMPARE(m_box.ask("1012", twice).code(), u"2002"_qs);
    QCOMPARE(m_box.ask("1012", twice).code(), u"2002"_qs);
    QCOMPARE(m_box.ask("1012", twice).code(), u"2001"_qs);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(m_box.ask("1012", "3004,/DCIM/100CANON/IMG_0003.JPG").code(), u"2002"_qs);
    const RawReply refused = m_box.ask("1014", "3008,/DCIM/100CANON/IMG_0005.JPG");
    QCOMPARE(refused.code(), u"2002"_qs);
    QVERIFY(refused.text().contains(u"protected"));
    // A refused delete must leave the file on the card.
    QVERIFY(m_box.ask("1038").text().contains(u"IMG_0005.JPG"));
    // Other files delete as usual, by entry or card path.
    QCOMPARE(m_box.ask("1014", "/DCIM/101CANON/IMG_0001.JPG").code(), u"2001"_qs);
    // The full path is searched for, since 100CANON holds an IMG_0001.JPG too, which must not
    // count as this one.
    QVERIFY(!m_box.ask("1038").text().contains(u"/DCIM/101CANON/IMG_0001.JPG"));
}

// Two boxes (two cards) of other seeds: the same file names, under other
// entry keys, with other bytes, as the intake's duplicates ring meets them.
void TestCardLayouts::twoCardsShareNames() {
    // A second box with its own port, alive until this function returns.
    BoxFixture second;
    QVERIFY(second.start());
    m_box.box()->resetTo(u"canon"_qs);
    second.box()->resetTo(u"canon"_qs);
    second.box()->setSeed(4711);
    const QStringList one = m_box.ask("1038").text().split(u'\n', Qt::SkipEmptyParts);
    const QStringList two = second.ask("1038").text().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(one.size(), CardStore::kInitialPictures);
    QCOMPARE(two.size(), one.size());
    for (int i = 0; i < one.size(); ++i) {
        // Section 1 onwards is the path. With equal paths, the whole lines can differ only in
        // their keys, which is what the next check asks for.
        QCOMPARE(two.at(i).section(u',', 1), one.at(i).section(u',', 1));
        QVERIFY(two.at(i) != one.at(i));
    }
    // The path is the one name both cards know the file by, as their keys differ.
    const QByteArray path = one.first().section(u',', 1).toLatin1();
    QVERIFY(m_box.ask("1013", path).body() != second.ask("1013", path).body());
}

// A movie of hundreds of MB, read as it arrives: the size announced, every
// byte counted, and a stride of bytes (crossing the box's write chunks)
// checked against the seeded pattern, without keeping what was read.
void TestCardLayouts::largeFileStreams() {
    // The 300 in the layout text counts units of 1024 * 1024 bytes, so the file has 314,572,800
    // bytes.
    constexpr qint64 kSize = 300ll * 1024 * 1024;
    const QStringList listed =
        listOn(QStringLiteral("canon"), CardLayout::parse(u"large:300").value());
    QCOMPARE(listed.size(), CardStore::kInitialPictures + 1);
    QVERIFY2(listed.last().endsWith(u"/DCIM/100CANON/MVI_0004.MOV"), qPrintable(listed.last()));
    QVERIFY(!QImage::fromData(m_box.ask("1012", listed.last().toLatin1()).body()).isNull());

    // A client of its own instead of ask(), which would return the whole movie in one reply.
    RawBoxClient client(m_box.port());
    QVERIFY(client.connectToBox());
    client.send(RawBoxClient::request("1013", listed.last().toLatin1()));
    QTcpSocket& socket = client.socket();
    QByteArray header;
    qint64 received = 0;
    const auto card = CardStore::existing(m_box.box()->camera());
    QVERIFY(card);
    // The recipe holds the size and seed, from which GeneratedBytes::at() works out the byte at an
    // offset, so no second copy of the file is needed.
    const auto recipe = card->generatedFile(listed.last(), m_box.box()->clock().nowMs());
    QVERIFY(recipe);
    QCOMPARE(recipe->size, kSize);
    int mismatches = 0;
    int checked = 0;
    // An odd stride drifts against chunks of even size, so the checked bytes fall at changing
    // places in them. Offsets 0 to 314,569,557 make 76,744 checks.
    constexpr qint64 kStride = 4099;
    // The wait fails when the box closes or stays quiet for 5 s; bytesAvailable() still lets
    // through what had arrived by then.
    while (socket.waitForReadyRead(5000) || socket.bytesAvailable() > 0) {
        QByteArray chunk = socket.readAll();
        // TCP may split the 20-byte header over several reads, or join it to the body. Header
        // bytes are cut off the chunk, so that received counts body bytes only.
        if (header.size() < 20) {
            const qsizetype take = std::min<qsizetype>(20 - header.size(), chunk.size());
            header += chunk.first(take);
            chunk.remove(0, take);
            if (header.size() == 20) {
                const RawReply reply{header};
                QCOMPARE(reply.code(), u"2001"_qs);
                QCOMPARE(reply.size(), QString::number(kSize));
            }
        }
        if (chunk.isEmpty())
            continue;
        // Rounds received up to the next multiple of the stride: 0 stays 0, and 10000 gives 14098
        // / 4099 = 3, so 12297. No offset is skipped or checked twice where chunks meet.
        for (qint64 at = (received + kStride - 1) / kStride * kStride; at < received + chunk.size();
             at += kStride) {
            ++checked;
            // Wrong bytes are counted and compared once at the end, not one by one. Subtracting
            // received turns the file offset into a place in this chunk.
            mismatches += GeneratedBytes::at(recipe->seed, at) != quint8(chunk.at(at - received));
        }
        received += chunk.size();
    }
    QCOMPARE(received, kSize);
    // Guards against a pass in which no byte was compared.
    QVERIFY(checked > 0);
    QCOMPARE(mismatches, 0);

    // Faults that cut the reply send none of the generated bytes, unless
    // their count reaches into them: then the file stops after that many.
    QVERIFY(m_box.box()->addFault(QStringLiteral("1013=short-body"), true));
    const RawReply cut = m_box.ask("1013", listed.last().toLatin1());
    QCOMPARE(cut.size(), QString::number(kSize));
    // The header still announces the full size, but nothing follows its 20 bytes.
    QCOMPARE(cut.bytes.size(), 20);
    for (const char* fault : {"1013=short-body:100000", "1013=reset:100000"}) {
        QVERIFY(m_box.box()->addFault(QString::fromLatin1(fault), true));
        const RawReply part = m_box.ask("1013", listed.last().toLatin1());
        QCOMPARE(part.size(), QString::number(kSize));
        QVERIFY2(part.bytes.size() <= 20 + 100000, fault);
        // A reset may drop what was not read yet; a clean close sends it all.
        if (QByteArrayView(fault).contains("short"))
            QCOMPARE(part.bytes.size(), 20 + 100000);
        // Position 20 in the reply is byte 0 of the file, hence the - 20 when asking for the
        // expected value.
        for (qsizetype at = 20; at < part.bytes.size(); at += 997)
            QCOMPARE(quint8(part.bytes.at(at)), GeneratedBytes::at(recipe->seed, at - 20));
    }
    QVERIFY(m_box.box()->addFault(QStringLiteral("1013=close-header:8"), true));
    QCOMPARE(m_box.ask("1013", listed.last().toLatin1()).bytes.size(), 8);
}

QTEST_GUILESS_MAIN(TestCardLayouts)
#include "tst_cardlayouts.moc"

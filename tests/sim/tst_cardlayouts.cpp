// The card layouts the album is tested against, through real loopback TCP:
// what an album card lists for each brand, a card of thousands of files, and
// the per-file thumbnail and delete faults.
#include "BoxFixture.h"
#include "sim/CardStore.h"

#include <QImage>
#include <QTest>

class TestCardLayouts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_box.start()); }
    void cleanup() { CardStore::setLayoutForNewCards(CardLayout()); }

    void parse_data();
    void parse();
    void albumCard_data();
    void albumCard();
    void thousandsOfFiles();
    void thumbnailAndDeleteFaults();

private:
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
    QTest::newRow("no count") << "files:" << false << 0 << 0;
    QTest::newRow("zero") << "files:0" << false << 0 << 0;
    QTest::newRow("too many") << "files:100001" << false << 0 << 0;
    QTest::newRow("unknown") << "big" << false << 0 << 0;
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
    const QStringList listed = listOn(personality, CardLayout::parse(u"album").value());
    QCOMPARE(listed, expected);
    // Every file is fetched by entry or by card path: pictures with real
    // thumbnails, movies with stand-in bytes. Nothing is "new" on the card.
    for (const QString& entry : listed) {
        const RawReply thumbnail = m_box.ask("1012", entry.toLatin1());
        QVERIFY2(!QImage::fromData(thumbnail.body()).isNull(), qPrintable(entry));
        QVERIFY(!m_box.ask("1013", entry.section(u',', -1).toLatin1()).body().isEmpty());
    }
    QVERIFY(m_box.ask("1027").text().isEmpty());
    // A capture after the layout gets a name and key of its own.
    QCOMPARE(m_box.ask("1036", "0").code(), u"2001"_qs);
    m_box.box()->clock().advance(1000);
    const QStringList after = m_box.ask("1038").text().split(u'\n', Qt::SkipEmptyParts);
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
    QCOMPARE(QSet<QString>(listed.cbegin(), listed.cend()).size(), 5000);
    QCOMPARE(listed.first(), u"3000,/DCIM/100CANON/IMG_0001.JPG"_qs);
    QCOMPARE(listed.last(), u"7999,/DCIM/104CANON/IMG_5000.CR2"_qs);
    QCOMPARE(listed.filter(u".MOV"_qs).size(), 100);
    QVERIFY(!QImage::fromData(m_box.ask("1012", listed.at(4321).toLatin1()).body()).isNull());
}

void TestCardLayouts::thumbnailAndDeleteFaults() {
    CardLayout layout = CardLayout::parse(u"album").value();
    layout.thumbnailFaults.insert(u"/DCIM/100CANON/IMG_0002.JPG"_qs, 2);
    layout.thumbnailFaults.insert(u"/DCIM/100CANON/IMG_0003.JPG"_qs, -1);
    layout.deleteFaults.insert(u"/DCIM/100CANON/IMG_0005.JPG"_qs);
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
    QVERIFY(m_box.ask("1038").text().contains(u"IMG_0005.JPG"));
    // Other files delete as usual, by entry or card path.
    QCOMPARE(m_box.ask("1014", "/DCIM/101CANON/IMG_0001.JPG").code(), u"2001"_qs);
    QVERIFY(!m_box.ask("1038").text().contains(u"/DCIM/101CANON/IMG_0001.JPG"));
}

QTEST_GUILESS_MAIN(TestCardLayouts)
#include "tst_cardlayouts.moc"

/*
 * Checks how a reply of name=value items becomes a ModelProperty with program, shutter speed and
 * drive mode. The static parseMode() does the reading and is tested over many bodies;
 * parseToModel() is tested on a parser whose data is replaced in between. An item that is missing
 * or cannot be read leaves its field at ModelProperty::Unknown.
 */
#include "link/parse/CameraModeParse.h"

#include <QTest>

class TestCameraModeParse : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void modeItems_data();
    void modeItems();
    void parseToModelUsesResponseData();
};

void TestCameraModeParse::modeItems_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expprogram");
    QTest::addColumn<QString>("shutterspeed");
    QTest::addColumn<QString>("drivemode");

    const QString u = ModelProperty::Unknown;
    QTest::newRow("all three") << QByteArray("expprogram=3,shutterspeed=1,drivemode=0") << "3"
                               << "1"
                               << "0";
    QTest::newRow("missing drivemode") << QByteArray("expprogram=3,shutterspeed=1") << "3"
                                       << "1" << u;
    QTest::newRow("empty body") << QByteArray() << u << u << u;
    QTest::newRow("order does not matter")
        << QByteArray("drivemode=Continuous H,expprogram=Bulb") << "Bulb" << u << "Continuous H";
    // Blanks and line breaks are trimmed at both ends of the body, but not around items inside it,
    // as the "names are exact" row shows.
    QTest::newRow("line break around the body")
        << QByteArray("\r\n expprogram=M,shutterspeed=1/125,drivemode=Single\r\n") << "M"
        << "1/125"
        << "Single";
    QTest::newRow("values may contain blanks")
        << QByteArray("expprogram=Night Portrait") << "Night Portrait" << u << u;
    // An empty value is still a value: the field becomes an empty string and not Unknown.
    QTest::newRow("empty value") << QByteArray("expprogram=") << "" << u << u;
    QTest::newRow("name without value") << QByteArray("expprogram,shutterspeed") << u << u << u;
    QTest::newRow("later item wins") << QByteArray("expprogram=M,expprogram=Av") << "Av" << u << u;
    QTest::newRow("names are exact")
        << QByteArray("ExpProgram=M, shutterspeed=1,drivemode =0,expprogram =P") << u << u << u;
    QTest::newRow("unknown names ignored") << QByteArray("iso=100,expprogram=Tv") << "Tv" << u << u;
    // Cut at "=", each known name takes the piece after it, and that piece may be a name in turn:
    // expprogram gets "shutterspeed" and shutterspeed gets "bulb". drivemode comes last with
    // nothing after it, so it stays Unknown.
    QTest::newRow("chained pieces are read in turn")
        << QByteArray("expprogram=shutterspeed=bulb=drivemode") << "shutterspeed"
        << "bulb" << u;
    // One byte outside ASCII voids the whole body, including the sound drivemode item.
    QTest::newRow("not ASCII") << QByteArray("expprogram=M\xE9,drivemode=0") << u << u << u;
}

void TestCameraModeParse::modeItems() {
    QFETCH(QByteArray, body);
    QFETCH(QString, expprogram);
    QFETCH(QString, shutterspeed);
    QFETCH(QString, drivemode);

    const ModelProperty mode = CameraModeParse::parseMode(body);
    QCOMPARE(mode.expprogram(), expprogram);
    QCOMPARE(mode.shutterspeed(), shutterspeed);
    QCOMPARE(mode.drivemode(), drivemode);
}

void TestCameraModeParse::parseToModelUsesResponseData() {
    CameraModeParse parser(QByteArray("expprogram=Av"));
    QCOMPARE(parser.parseToModel().expprogram(), QString("Av"));
    parser.setResponseData(QByteArray("expprogram=Tv,drivemode=Burst"));
    // The model is built afresh from the new data, so nothing of the first reply remains.
    const ModelProperty mode = parser.parseToModel();
    QCOMPARE(mode.expprogram(), QString("Tv"));
    QCOMPARE(mode.drivemode(), QString("Burst"));
    QCOMPARE(mode.shutterspeed(), ModelProperty::Unknown);
    // The mode reply has no line template.
    QVERIFY(parser.parseData().isEmpty());
}

QTEST_GUILESS_MAIN(TestCameraModeParse)
#include "tst_cameramodeparse.moc"

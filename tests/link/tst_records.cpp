/*
 * Checks what of a PropertyModel survives copying, archiving to a map and streaming through
 * QDataStream. The tests start from a model parsed from reply text, send it through one of these
 * ways and compare the fields. The value (label, type, current, choices) has to come through,
 * while the command codes and the parsed reply stay behind.
 */
#include "link/parse/CameraPropertyParse.h"
#include "link/records/PropertyModel.h"

#include <QBuffer>
#include <QDataStream>
#include <QTest>

// Allows PropertyModel as the type of a test data column.
Q_DECLARE_METATYPE(PropertyModel)

class TestRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void valueOnly_data();
    void valueOnly();
    void archiveKeys();
    void restoreFromPartialArchive();
    void dataStreamRoundTrip();
    void damagedStreamRestoresNothing();

private:
    static PropertyModel sampleProperty();
};

PropertyModel TestRecords::sampleProperty() {
    PropertyModel model = CameraPropertyParse(QByteArray("Label:Aperture\nType:Choice\n"
                                                         "Current:5.6\nChoice:4.0\nChoice:5.6\n"))
                              .parseToModel();
    // Set to values other than 0, so that the zeros expected after a copy show that the codes were
    // dropped.
    model.setGettingCode(4002);
    model.setSettingCode(5002);
    return model;
}

void TestRecords::valueOnly_data() {
    QTest::addColumn<PropertyModel>("result");

    const PropertyModel original = sampleProperty();
    QTest::newRow("copy") << original.copy();
    QTest::newRow("restored archive") << PropertyModel::fromArchive(original.archive());
}

void TestRecords::valueOnly() {
    QFETCH(PropertyModel, result);
    QCOMPARE(result.label(), QString("Aperture"));
    QCOMPARE(result.type(), QString("Choice"));
    QCOMPARE(result.current(), QString("5.6"));
    QCOMPARE(result.choice(), (QStringList{"4.0", "5.6"}));
    // The codes and the parsed reply stay with the original.
    QCOMPARE(result.gettingCode(), 0);
    QCOMPARE(result.settingCode(), 0);
    QVERIFY(result.dictionaryData().isEmpty());
}

void TestRecords::archiveKeys() {
    const QVariantMap archive = sampleProperty().archive();
    // QVariantMap sorts its keys, so the expected list is alphabetical.
    QCOMPARE(archive.keys(), (QStringList{"Choice", "Current", "Label", "Type"}));
    QCOMPARE(archive.value("Choice").toStringList(), (QStringList{"4.0", "5.6"}));
    QCOMPARE(archive.value("Current").toString(), QString("5.6"));
}

void TestRecords::restoreFromPartialArchive() {
    // The unknown key is ignored and missing ones leave their fields empty.
    const PropertyModel restored = PropertyModel::fromArchive({{"Label", "ISO"}, {"Extra", 1}});
    QCOMPARE(restored.label(), QString("ISO"));
    QVERIFY(restored.current().isEmpty());
    QVERIFY(restored.choice().isEmpty());
}

void TestRecords::dataStreamRoundTrip() {
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Two models in a row: the second reads correctly only if the first consumes exactly its
        // own bytes.
        out << sampleProperty() << PropertyModel::fromArchive({{"Label", "ISO"}});
    }
    QDataStream in(bytes);
    PropertyModel first;
    PropertyModel second;
    in >> first >> second;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(first.archive(), sampleProperty().archive());
    QCOMPARE(first.settingCode(), 0);
    QCOMPARE(second.label(), QString("ISO"));
}

void TestRecords::damagedStreamRestoresNothing() {
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << sampleProperty();
    }
    // Cuts into the end of the model, so the fields at its start are still readable.
    bytes.chop(3);
    QDataStream in(bytes);
    // Starts with a label, to show that a failed read clears the target and leaves neither old nor
    // half-read values.
    PropertyModel restored = PropertyModel::fromArchive({{"Label", "stale"}});
    in >> restored;
    QVERIFY(in.status() != QDataStream::Ok);
    QVERIFY(restored.label().isEmpty());
    QVERIFY(restored.choice().isEmpty());
}

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"

// The brand command tables: their layout, and that the simulated cameras
// answer every entry without an error.
#include "BoxFixture.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>

namespace {

// A file that cannot be opened or parsed gives an empty object, which layout() then reports as
// missing keys. The directory macro has to be a string literal, as it is joined to the slash at
// compile time.
QJsonObject loadTable(const QString& file) {
    QFile json(QStringLiteral(ZUNO_TABLES_DIR "/") + file);
    if (!json.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(json.readAll()).object();
}

// JSON object keys are strings, so the numbers are converted to match them.
QSet<QString> numbers(std::initializer_list<int> list) {
    QSet<QString> set;
    for (int n : list)
        set << QString::number(n);
    return set;
}

} // namespace

// Checks the tables in two stages. layout() looks at the files alone: which numbers exist, what
// shape their entries have and which of them repeat a command. everyEntryAnswered() then sends
// each entry to the box under the cameras that use its table, filling in a value where the command
// needs one. The box is reset before each row, so a setting made by one entry does not affect the
// next.
class TestTables : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_box.start()); }
    void init() { m_box.reset(); }

    void layout_data();
    void layout();
    void everyEntryAnswered_data();
    void everyEntryAnswered();

private:
    BoxFixture m_box;
};

void TestTables::layout_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("nikon");
    QTest::newRow("Canon") << "CanonCMD.json" << false;
    QTest::newRow("Nikon") << "NikonCMD.json" << true;
}

void TestTables::layout() {
    QFETCH(QString, file);
    QFETCH(bool, nikon);
    const QJsonObject table = loadTable(file);
    QSet<QString> expected =
        numbers({1020, 1040, 3001, 4001, 4002, 4003, 4004, 4005, 4006, 4007, 4008,
                 4009, 4010, 4011, 4014, 4015, 4020, 5001, 5002, 5003, 5004, 5005,
                 5007, 5008, 5009, 5010, 5011, 5012, 5014, 5015, 5020});
    // Nikon has every number Canon has and these four more.
    if (nikon)
        expected += numbers({40041, 40042, 50041, 50042});
    const QStringList keys = table.keys();
    // Comparing as sets reports a missing number as well as an extra one, whatever their order.
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()), expected);

    // Entries that send the same thing are the same command.
    const QSet<QString> sameCommand = {QStringLiteral("4004/40042"), QStringLiteral("5004/50042")};
    QHash<QString, QString> seen;
    for (const QString& key : keys) {
        const QJsonObject entry = table.value(key).toObject();
        // keys() comes back sorted, so this fixed list works whatever the order in the file, and
        // it rules out a third member.
        QCOMPARE(entry.keys(), QStringList({"cmd", "code"}));
        QVERIFY(entry.value("code").isString() && entry.value("cmd").isString());
        const QString cmd = entry.value("cmd").toString();
        // Commands starting with 3 or 4, and a few others, are sent as they stand; the rest take
        // exactly one value at the end, as in "name=%@". 5011 depends on the brand: it takes a
        // value for Nikon and none for Canon.
        const bool placeholderFree = key == u"1040" || key == u"5015" || key.startsWith(u'3') ||
                                     key.startsWith(u'4') || (key == u"5011" && !nikon);
        QCOMPARE(cmd.count(QStringLiteral("%@")), placeholderFree ? 0 : 1);
        if (placeholderFree)
            QVERIFY2(!cmd.contains(u'%'), qPrintable(key));
        else
            QVERIFY2(cmd.endsWith(QStringLiteral("=%@")), qPrintable(key));
        const QString sent = entry.value("code").toString() + u'|' + cmd;
        // Keys are visited in sorted order, so the earlier one comes first in the pair: 4004 is
        // stored, then 40042 sends the same thing and is looked up as "4004/40042". Repeats not
        // listed in sameCommand fail.
        if (seen.contains(sent)) {
            QVERIFY2(sameCommand.contains(seen[sent] + u'/' + key),
                     qPrintable(seen[sent] + u'/' + key));
        }
        seen.insert(sent, key);
    }
}

void TestTables::everyEntryAnswered_data() {
    QTest::addColumn<QString>("personality");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("cmd");
    QTest::addColumn<bool>("isCanon");
    // Several cameras share a table, so its entries are tried once for each of them. The unnamed
    // camera goes with the Nikon table.
    const QList<QPair<QString, QString>> cameras = {{"canon", "CanonCMD.json"},
                                                    {"canon-1d", "CanonCMD.json"},
                                                    {"canon-summary", "CanonCMD.json"},
                                                    {"nikon", "NikonCMD.json"},
                                                    {"unnamed", "NikonCMD.json"}};
    for (const auto& [personality, file] : cameras) {
        const QJsonObject table = loadTable(file);
        for (auto it = table.begin(); it != table.end(); ++it) {
            const QJsonObject entry = it.value().toObject();
            // The row name joins camera and number, such as "canon 5001", because a number alone
            // would occur under several cameras.
            QTest::addRow("%s %s", qPrintable(personality), qPrintable(it.key()))
                << personality << it.key() << entry.value("code").toString()
                << entry.value("cmd").toString() << file.startsWith(u"Canon");
        }
    }
}

void TestTables::everyEntryAnswered() {
    QFETCH(QString, personality);
    QFETCH(QString, number);
    QFETCH(QString, code);
    QFETCH(QString, cmd);
    QFETCH(bool, isCanon);
    QVERIFY(m_box.box()->setPersonality(personality));
    // The renaming below depends on the model the box reports, not on the personality's name. It
    // must come before a value is looked up, since the property is asked for by the name in the
    // command.
    const QString model = m_box.ask("1001", "0").value(QStringLiteral("Model"));
    // What the app does to the content for these bodies.
    if (model.contains(QStringLiteral("EOS 1D")))
        cmd.replace(QStringLiteral("autoexposuremode"), QStringLiteral("autoexposuremodedial"));

    if (cmd.contains(QStringLiteral("%@"))) {
        QString value;
        if (number == u"1020") {
            // The position is written differently by brand, with a comma for Canon and an "x" for
            // Nikon.
            value = isCanon ? QStringLiteral("320,240") : QStringLiteral("320x240");
        } else {
            // A value the camera offers: the current one of a range, else the
            // first choice's index.
            const RawReply property = m_box.ask("1003", cmd.section(u'=', 0, 0).toLatin1());
            QCOMPARE(property.code(), QStringLiteral("2001"));
            // A Bottom line marks a range, whose current value is surely within it. Otherwise the
            // first Choice line, such as "0 Auto", gives the index 0.
            value = property.values(QStringLiteral("Bottom")).isEmpty()
                        ? property.value(QStringLiteral("Choice")).section(u' ', 0, 0)
                        : property.value(QStringLiteral("Current"));
            // An empty value would send "name=" and test nothing useful.
            QVERIFY(!value.isEmpty());
        }
        cmd.replace(QStringLiteral("%@"), value);
    }

    const RawReply reply = m_box.ask(code.toLatin1(), cmd.toLatin1());
    QVERIFY2(reply.code() == u"2001", qPrintable(reply.code() + u' ' + reply.text()));
    // Entries that read a property must also bring back the fields that describe it, so a bare
    // success code is not enough.
    if (code == u"1003") {
        QVERIFY(!reply.value(QStringLiteral("Label")).isEmpty());
        QVERIFY(!reply.value(QStringLiteral("Type")).isEmpty());
        QVERIFY(!reply.value(QStringLiteral("Current")).isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestTables)
#include "tst_tables.moc"

/*
 * Checks the English texts behind ZunoTexts from two sides: the keys listed in the translations
 * README and the literal keys found by scanning the sources. The texts are installed once before
 * the other tests, which look them up through the same application-wide translator. Further tests
 * cover argument filling, the platform wording and the fallback for keys that have no entry.
 */
#include "SourceScan.h"
#include "widgets/ZunoTexts.h"

#include <QCoreApplication>
#include <QTest>

// Every localization key the screens use must have an English text.
class TestTexts : public QObject {
    Q_OBJECT

    QList<QStringList> rows() const {
        // The tests use three cells of a row: the key, "yes" when the English text equals the key,
        // and the number of arguments.
        return SourceScan::readmeRows(ZUNO_SOURCE_DIR "/resources/translations/README.md");
    }

private slots:
    void initTestCase() {
        QVERIFY(ZunoTexts::install());
        // A README that yields too few rows would leave keys unchecked while the per-key test
        // still passed. A failure here keeps the other tests from running.
        QVERIFY2(rows().size() >= 100, "the key list is missing or short");
    }

    void listedKeyHasText_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("keyIsText");
        QTest::addColumn<int>("arguments");
        for (const QStringList& row : rows()) {
            QVERIFY(row.size() >= 3);
            // A third cell that is not a number becomes 0, so that key's text may then hold no
            // placeholder.
            QTest::newRow(qPrintable(row[0])) << row[0] << (row[1] == "yes") << row[2].toInt();
        }
    }
    void listedKeyHasText() {
        QFETCH(QString, key);
        QFETCH(bool, keyIsText);
        QFETCH(int, arguments);
        // This comes before the lookup because an unknown key is returned unchanged, and would
        // pass the comparison below when its row says "yes".
        QVERIFY2(ZunoTexts::hasText(key), qPrintable(key));
        // No arguments are passed, so the placeholders stay in the text and can be counted. With 2
        // arguments, %1 and %2 must be present and %3 to %9 absent.
        const QString text = ZunoTexts::localized(key);
        QVERIFY(!text.trimmed().isEmpty());
        if (keyIsText)
            QCOMPARE(text, key);
        else
            QVERIFY2(text != key, qPrintable(key + " is not translated into English"));
        // Placeholders %1..%n exactly, each present.
        for (int i = 1; i <= 9; ++i)
            QCOMPARE(text.contains(QStringLiteral("%%1").arg(i)), i <= arguments);
    }

    void formatsAreFilled() {
        QCOMPARE(ZunoTexts::localized("Time Lapse Number", {"3", "7"}), QString("Shot 3 of 7"));
        // An argument holding a placeholder is inserted as it is.
        const QString name = ZunoTexts::localized("Do you want to ignore network?", {"Net %2"});
        QVERIFY(name.contains("Net %2"));
        // The check above shows that the name kept its own %2; this one shows that the placeholder
        // it replaced is gone.
        QVERIFY(!name.contains("%1"));
    }

    // Texts naming the user's computer keep "your Mac" on macOS only.
    void platformWord_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("onMac");
        QTest::addColumn<QString>("elsewhere");
        QTest::newRow("download") << "True download photo"
                                  << "Download this picture to your Mac?"
                                  << "Download this picture to this computer?";
        QTest::newRow("firmware") << "True Update"
                                  << "Update the box's firmware now? Keep the box powered and "
                                     "close to your Mac until the update is complete."
                                  << "Update the box's firmware now? Keep the box powered and "
                                     "close to this computer until the update is complete.";
        QTest::newRow("network change")
            << "Restart APP"
            << "The box is changing its network. Once your Mac is on the box's new network too, "
               "choose Reconnect to find the box there, or quit ZUNO Remote."
            << "The box is changing its network. Once this computer is on the box's new network "
               "too, choose Reconnect to find the box there, or quit ZUNO Remote.";
    }

    void platformWord() {
        QFETCH(QString, key);
        QFETCH(QString, onMac);
        QFETCH(QString, elsewhere);
        // The raw text is taken past ZunoTexts so that both wordings can be tested on any
        // platform. Only the last comparison depends on the platform of the build.
        const QString raw = QCoreApplication::translate("Localizable", key.toUtf8().constData());
        QCOMPARE(ZunoTexts::withPlatformWords(raw, true), onMac);
        QCOMPARE(ZunoTexts::withPlatformWords(raw, false), elsewhere);
        QCOMPARE(ZunoTexts::localized(key), ZunoTexts::kMacOS ? onMac : elsewhere);
    }

    void lookupGoesThroughTheTranslator() {
        QCOMPARE(QCoreApplication::translate("Localizable", "Capture Failed Title"),
                 ZunoTexts::localized("Capture Failed Title"));
        QCOMPARE(ZunoTexts::localized(QString::fromUtf8("Capture Failed Content")),
                 ZunoTexts::localized("Capture Failed Content"));
    }

    void unknownKeyComesBackUnchanged() {
        QVERIFY(!ZunoTexts::hasText("No Such Key"));
        QCOMPARE(ZunoTexts::localized("No Such Key"), QString("No Such Key"));
        // The album passes picture names through the table; they have no entries.
        QCOMPARE(ZunoTexts::localized("ico_explorer_cr2"), QString("ico_explorer_cr2"));
        // "OK" has an entry, so only the unknown key is reported.
        QCOMPARE(ZunoTexts::keysWithoutText({"OK", "No Such Key"}), QStringList{"No Such Key"});
    }

    // Any literal key passed to the lookup in the sources must be in the table.
    void keysInSourcesHaveText() {
        // Matches a key given as a plain literal, inside QStringLiteral, or with a u or u8 prefix,
        // and captures what is between the quotes. A key passed in a variable is not matched.
        static const QRegularExpression pattern(
            QStringLiteral("ZunoTexts::localized\\(\\s*(?:QStringLiteral\\(|u8?)?\"([^\"]+)\""));
        // Gathered over the whole scan, so one failure names each missing key with its file.
        QStringList missing;
        for (const auto& [key, file] : SourceScan::literals(ZUNO_SOURCE_DIR "/src", pattern)) {
            if (!ZunoTexts::hasText(key))
                missing << key + " (" + file + ")";
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    }
};

// Creates a QCoreApplication, which holds the installed translators, and needs no display.
QTEST_GUILESS_MAIN(TestTexts)
#include "tst_texts.moc"

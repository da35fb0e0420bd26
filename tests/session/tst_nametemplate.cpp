/*
 * Renders file names from patterns such as "{session}/{date}_{counter:4}.{ext}" and compares them
 * with the exact text expected. facts() supplies one fixed picture, and the tests change only the
 * camera's name or a single field of it. A pattern goes through two stages that can fail
 * separately: parse() rejects bad tokens, and render() refuses names that would leave the folder,
 * be empty or be too long. The data tables feed these two stages in turn.
 */
#include "session/NameTemplate.h"

#include <QTest>

namespace {

// The capture and arrival times lie on different days, so a name shows which of them was used. The
// serial is left empty on purpose for the row about an empty folder.
PictureFacts facts(const QString& cameraName) {
    PictureFacts f;
    f.session = QStringLiteral("Studio");
    f.captured = QDateTime(QDate(2027, 1, 4), QTime(17, 5, 9));
    f.arrived = QDateTime(QDate(2027, 1, 5), QTime(9, 0, 0));
    f.counter = 7;
    f.camera = QStringLiteral("EOS 5D");
    f.iso = QStringLiteral("100");
    f.shutter = QStringLiteral("1/250");
    f.aperture = QStringLiteral("5.6");
    // Supplies both {original} and {ext}: "img_0001.Cr2" gives "img_0001" and "Cr2", with the case
    // kept.
    f.setCameraName(cameraName);
    return f;
}

} // namespace

class NameTemplateTest : public QObject {
    Q_OBJECT

private slots:
    void render_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("cameraName");
        QTest::addColumn<QString>("expected"); // empty: refused

        const QString usual =
            QStringLiteral("{session}/{date:yyyyMMdd}_{counter:4}_{original}.{ext}");
        QTest::newRow("usual") << usual << "IMG_0001.JPG"
                               << "Studio/20270104_0007_IMG_0001.JPG";
        QTest::newRow("raw keeps its extension as written") << usual << "img_0001.Cr2"
                                                            << "Studio/20270104_0007_img_0001.Cr2";
        // A counter without a width isn't padded, so 7 stays "7".
        QTest::newRow("no {ext}: the camera's follows") << "{time:HHmmss}_{counter}"
                                                        << "IMG_0001.CR2"
                                                        << "170509_7.CR2";
        // Without an argument {date} is yyyyMMdd and {time} is HHmmss.
        QTest::newRow("default formats") << "{date}-{time}.{ext}"
                                         << "A.JPG"
                                         << "20270104-170509.JPG";
        QTest::newRow("exposure tokens, a slash of a value is no folder")
            << "{camera}_{iso}_{shutter}_f{aperture}.{ext}"
            << "A.JPG"
            << "EOS 5D_100_1_250_f5.6.JPG";
        // The serial is empty, so its folder would have no name. It is dropped together with its
        // slash.
        QTest::newRow("empty token folder is left out") << "{serial}/{original}.{ext}"
                                                        << "IMG_0001.JPG"
                                                        << "IMG_0001.JPG";
        QTest::newRow("leading slash stays inside") << "/{original}.{ext}"
                                                    << "IMG_0001.JPG"
                                                    << "IMG_0001.JPG";
        // Only a slash outside the braces separates folders. The one in the date's format becomes
        // part of the value, so "2027/01" turns into "2027_01".
        QTest::newRow("date format with a slash") << "{date:yyyy/MM}/{original}.{ext}"
                                                  << "A.JPG"
                                                  << "2027_01/A.JPG";
        // The last dot splits off "JPG" and leaves ".", which as a name would mean the folder
        // itself; it becomes "_".
        QTest::newRow("hostile: dots only") << "{original}.{ext}"
                                            << "..JPG"
                                            << "_.JPG";
        // The leading dot and both backslashes become "_", while the two dots in the middle stay,
        // as they are harmless inside a longer name: "_", "_", "..", "_", "evil".
        QTest::newRow("hostile: backslash and hidden") << "x/{original}.{ext}"
                                                       << ".\\..\\evil.JPG"
                                                       << "x/__.._evil.JPG";
        // The escape character and the line break each become one "_"; the printable "[31m"
        // between them stays.
        QTest::newRow("hostile: control characters") << "{original}.{ext}"
                                                     << "a\x1b[31m\nb.JPG"
                                                     << "a_[31m_b.JPG";
        // What is left before the extension is "..", which would lead to the parent folder. As a
        // whole it becomes a single "_".
        QTest::newRow("hostile: name only dots as a folder") << "{original}/{counter}.{ext}"
                                                             << "...JPG"
                                                             << "_/7.JPG";
        // A value from the camera is cleaned, but a ".." typed into the pattern itself is refused,
        // here and in the middle of a path.
        QTest::newRow("literal parent folder refused") << "../{original}.{ext}"
                                                       << "A.JPG"
                                                       << "";
        QTest::newRow("parent folder in the middle refused") << "{session}/../{original}"
                                                             << "A.JPG"
                                                             << "";
        QTest::newRow("nothing for the file name") << "{session}/"
                                                   << "A"
                                                   << "";
        // 300 characters are more than the 255 that common file systems allow for one name. It is
        // refused, not cut short.
        QTest::newRow("longer than a file name may be")
            << QString(300, u'x') + QStringLiteral(".{ext}") << "A.JPG"
            << "";
    }

    void render() {
        QFETCH(QString, pattern);
        QFETCH(QString, cameraName);
        QFETCH(QString, expected);
        // Patterns that are refused later must parse as well: the refusals in this table come from
        // render(), which knows the values.
        const auto parsed = NameTemplate::parse(pattern);
        QVERIFY2(parsed.ok(), qPrintable(parsed.error));
        const auto name = parsed.nameTemplate->render(facts(cameraName));
        if (expected.isEmpty()) {
            QVERIFY2(!name.ok(), qPrintable(name.value.value_or(QString())));
            QVERIFY(!name.error->description.isEmpty());
        } else {
            // The error is looked at only if there is one, because the message may be built even
            // when the check passes.
            QVERIFY2(name.ok(), qPrintable(name.error ? name.error->description : QString()));
            QCOMPARE(*name.value, expected);
        }
    }

    void arrivalStandsInForCaptureTime() {
        PictureFacts f = facts(QStringLiteral("A.JPG"));
        f.captured.reset();
        const auto name =
            NameTemplate::parse(QStringLiteral("{date:yyyyMMdd-HH}")).nameTemplate->render(f);
        // Capture was on the 4th at 17 and arrival on the 5th at 9, so "20270105-09" can only come
        // from the arrival. The extension follows although the pattern has no {ext}.
        QCOMPARE(*name.value, QStringLiteral("20270105-09.JPG"));
    }

    // The body's serial, a folder of its own; a "/" in it is no folder.
    void serialToken() {
        PictureFacts f = facts(QStringLiteral("A.JPG"));
        f.serial = QStringLiteral("0420 12/7");
        const auto name = NameTemplate::parse(QStringLiteral("{serial}/{original}.{ext}"))
                              .nameTemplate->render(f);
        // The space in the serial is kept and only the slash is replaced, so the folder stays one
        // level deep.
        QCOMPARE(*name.value, QStringLiteral("0420 12_7/A.JPG"));
    }

    void rawAndJpegShareTheStem() {
        const auto parsed = NameTemplate::parse(QStringLiteral("{session}_{counter:3}.{ext}"));
        const auto jpeg = parsed.nameTemplate->renderStem(facts(QStringLiteral("IMG_1.JPG")));
        const auto raw = parsed.nameTemplate->renderStem(facts(QStringLiteral("IMG_1.CR2")));
        // renderStem() leaves the extension out even where the pattern names {ext}, so the two
        // files of a release can be given one stem.
        QCOMPARE(*jpeg.value, QStringLiteral("Studio_007"));
        QCOMPARE(*raw.value, *jpeg.value);
    }

    void parseErrors_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown") << "{session}_{frame}"
                                 << "Unknown token {frame}";
        // The brace is the fourth character; the position in the message counts from 1.
        QTest::newRow("unclosed") << "abc{date"
                                  << "\"{\" without \"}\" at 4";
        QTest::newRow("counter text") << "{counter:x}"
                                      << "{counter:N} needs N from 1 to 9";
        // Zero is a number but no usable width, and it gets the same message as a text.
        QTest::newRow("counter zero") << "{counter:0}"
                                      << "{counter:N} needs N from 1 to 9";
        QTest::newRow("argument where none is") << "{session:x}"
                                                << "{session} takes no \":\"";
    }

    void parseErrors() {
        QFETCH(QString, pattern);
        QFETCH(QString, error);
        const auto parsed = NameTemplate::parse(pattern);
        QVERIFY(!parsed.ok());
        // The messages are compared word for word, so a change to their wording in the parser has
        // to be made here too.
        QCOMPARE(parsed.error, error);
    }
};

QTEST_GUILESS_MAIN(NameTemplateTest)
#include "tst_nametemplate.moc"

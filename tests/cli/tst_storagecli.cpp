/*
 * Writes small picture files into the CLI's home folder, runs the exif command on them and
 * compares what it prints. One test reads the same tagged picture as JSON and as text, the other
 * covers files that give no data. No box is involved.
 */
#include "CliProcess.h"

#include "ExifFixture.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// zuno-cli exif on picture files of this computer.
class TestStorageCli : public QObject {
    Q_OBJECT

    using Run = CliProcess::Run;
    CliProcess m_cli;

    Run run(const QStringList& arguments) { return m_cli.run(arguments); }

    // Returns the path, or an empty string if the file can't be opened or is written only in part.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = m_cli.homePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return QString();
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(!m_cli.home().isEmpty()); }

    void summaryAndPage() {
        const QString path = file(u"IMG_0001.JPG"_qs, ExifFixture::jpegBytes());
        // The tags are added to the file on disk, so it has to be written first.
        QVERIFY(ExifFixture::addTags(path, ExifFixture::canonTags()));

        const Run json = run({u"--json"_qs, u"exif"_qs, path});
        QCOMPARE(json.exitCode, 0);
        const QJsonObject object = json.json();
        // Compared with all its padding: the spaces and line breaks are part of the summary.
        QCOMPARE(object.value(u"summary").toString(),
                 u"      INFO.      \n  1/250.0s  \n  f/2.8  \n  ISO100  \n  EV-0.3  "_qs);
        const QJsonObject page = object.value(u"page").toObject();
        QCOMPARE(page.value(u"Camera").toString(), u"Canon  5D Mark IV"_qs);
        // The date is printed in words, in the page as well as in the text output below.
        QCOMPARE(page.value(u"Exif Date").toString(), u"March 5, 2019"_qs);
        QCOMPARE(page.value(u"Exposure Comp.").toString(), u"-0.3"_qs);
        QCOMPARE(page.value(u"ISO").toString(), u"100"_qs);
        QVERIFY(object.value(u"tiff").toString().contains(u"・Model - Canon EOS 5D Mark IV\n"));

        // The same file without --json gives the same data as plain lines.
        const Run text = run({u"exif"_qs, path});
        QCOMPARE(text.exitCode, 0);
        const QString out = QString::fromUtf8(text.out);
        QVERIFY2(out.contains(u"Focal Length: 50 mm\n"), qPrintable(out));
        QVERIFY(out.contains(u"  1/250.0s  \n"));
        QVERIFY(out.contains(u"・DateTime - March 5, 2019\n"));
    }

    void filesWithoutData() {
        // The same picture as above but without addTags(), so it is a good image that has no EXIF
        // data.
        const Run plain = run({u"exif"_qs, file(u"plain.JPG"_qs, ExifFixture::jpegBytes())});
        QCOMPARE(plain.exitCode, 1);
        QVERIFY(plain.err.contains("No EXIF data"));
        const Run broken = run({u"exif"_qs, file(u"broken.CR2"_qs, "II*\0\xff\xff\xff\xff")});
        QCOMPARE(broken.exitCode, 1);
        // This file is never created.
        const Run missing = run({u"exif"_qs, m_cli.homePath(u"missing.JPG"_qs)});
        QCOMPARE(missing.exitCode, 1);
        // Without a path the command is incomplete, which is wrong usage (2) and not a file that
        // can't be read (1).
        QCOMPARE(run({u"exif"_qs}).exitCode, 2);
    }
};

QTEST_GUILESS_MAIN(TestStorageCli)
#include "tst_storagecli.moc"

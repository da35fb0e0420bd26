#include "ExifFixture.h"
#include "TestEnvironment.h"

#include "capture/OverlayReference.h"
#include "capture/OverlayReferenceLoader.h"
#include "library/PictureReader.h"
#include "storage/ZUNOFileManager.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The overlay's reference read from a picture file, off the GUI thread.
class TestOverlayReference : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readsAFileToTheShownSize();
    void newestRequestWins();
    void keepsTheSensorsOrientation();
    void followsTheChoiceOrTheLastCapture();
    void aCaptureThatDoesNotDecodeShowsItsThumbnail();

private:
    SimulatedBox m_box;
    QTemporaryDir m_dir;
    QString m_picture;
};

void TestOverlayReference::initTestCase() {
    isolateUserStores();
    QVERIFY(m_box.start());
    QVERIFY(m_dir.isValid());
    QImage picture(800, 400, QImage::Format_RGB32);
    picture.fill(qRgb(200, 40, 40));
    m_picture = m_dir.filePath(QStringLiteral("reference.jpg"));
    QVERIFY(picture.save(m_picture, "JPEG", 95));
}

void TestOverlayReference::readsAFileToTheShownSize() {
    OverlayReferenceLoader loader;
    QSignalSpy loaded(&loader, &OverlayReferenceLoader::loaded);
    const QString reference = OverlayReferenceLoader::referenceForFile(m_picture);
    loader.load(reference, QSize(200, 200));
    QVERIFY(loaded.wait());
    QCOMPARE(loaded.at(0).at(0).toString(), reference);
    const QImage image = loaded.at(0).at(1).value<QImage>();
    // Decoded to fit, aspect kept.
    QCOMPARE(image.size(), QSize(200, 100));
    QVERIFY(qAbs(qRed(image.pixel(50, 50)) - 200) < 8);
    // A file that is not there gives a null picture, not silence.
    const QString missing =
        OverlayReferenceLoader::referenceForFile(m_dir.filePath(QStringLiteral("gone.jpg")));
    loader.load(missing, QSize(200, 200));
    QVERIFY(loaded.wait());
    QCOMPARE(loaded.at(1).at(0).toString(), missing);
    QVERIFY(loaded.at(1).at(1).value<QImage>().isNull());
}

void TestOverlayReference::newestRequestWins() {
    OverlayReferenceLoader loader;
    QSignalSpy loaded(&loader, &OverlayReferenceLoader::loaded);
    const QString missing =
        OverlayReferenceLoader::referenceForFile(m_dir.filePath(QStringLiteral("gone.jpg")));
    const QString reference = OverlayReferenceLoader::referenceForFile(m_picture);
    loader.load(missing, QSize(100, 100));
    loader.load(reference, QSize(100, 100));
    QVERIFY(loaded.wait());
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(loaded.at(0).at(0).toString(), reference);
    // A cancelled request is not told either: the next told is the one after.
    loader.load(reference, QSize(100, 100));
    loader.cancel();
    loader.load(missing, QSize(100, 100));
    QVERIFY(loaded.wait());
    QCOMPARE(loaded.count(), 2);
    QCOMPARE(loaded.at(1).at(0).toString(), missing);
}

void TestOverlayReference::keepsTheSensorsOrientation() {
    // A shot tagged as turned a quarter: live view shows it as the sensor
    // does, so the reference must come untouched.
    const QString path = m_dir.filePath(QStringLiteral("turned.jpg"));
    QImage picture(800, 400, QImage::Format_RGB32);
    picture.fill(qRgb(30, 200, 30));
    QVERIFY(picture.save(path, "JPEG"));
    QVERIFY(ExifFixture::addTags(path, {{"Exif.Image.Orientation", QStringLiteral("6")}}));
    QCOMPARE(PictureReader::fromFile(path, {}).image.size(), QSize(400, 800)); // the tag is there
    OverlayReferenceLoader loader;
    QSignalSpy loaded(&loader, &OverlayReferenceLoader::loaded);
    loader.load(OverlayReferenceLoader::referenceForFile(path), QSize(200, 200));
    QVERIFY(loaded.wait());
    QCOMPARE(loaded.at(0).at(1).value<QImage>().size(), QSize(200, 100));
}

void TestOverlayReference::followsTheChoiceOrTheLastCapture() {
    QImage other(300, 300, QImage::Format_RGB32);
    other.fill(qRgb(20, 20, 220));
    const QString otherPath = m_dir.filePath(QStringLiteral("other.png"));
    QVERIFY(other.save(otherPath));
    const QString last = OverlayReferenceLoader::referenceForFile(m_picture);
    const QString chosen = OverlayReferenceLoader::referenceForFile(otherPath);

    OverlayReference reference;
    QSignalSpy changed(&reference, &OverlayReference::pictureChanged);
    // Nothing chosen: the last capture.
    reference.follow(QString(), last);
    QCOMPARE(reference.reference(), last);
    QVERIFY(changed.wait());
    QCOMPARE(reference.picture().size(), QSize(800, 400)); // within the fit, never enlarged
    // The same again reads nothing.
    reference.follow(QString(), last);
    QCOMPARE(changed.count(), 1);
    // A choice wins over the last capture; the old picture stays meanwhile.
    reference.follow(chosen, last);
    QCOMPARE(reference.picture().size(), QSize(800, 400));
    QVERIFY(changed.wait());
    QCOMPARE(reference.picture().pixel(10, 10), qRgb(20, 20, 220));
    // A newer last capture does not replace a choice.
    reference.follow(chosen, OverlayReferenceLoader::referenceForFile(m_dir.filePath("x.jpg")));
    QCOMPARE(reference.reference(), chosen);
    // Neither: no picture.
    reference.follow(QString(), QString());
    QCOMPARE(changed.count(), 3);
    QVERIFY(reference.picture().isNull());
    QVERIFY(!reference.unreadable()); // nothing asked for, nothing failed
    // A choice that is gone: told apart from one still being read.
    reference.follow(OverlayReferenceLoader::referenceForFile(m_dir.filePath("gone.png")), last);
    QVERIFY(!reference.unreadable());
    QVERIFY(changed.wait());
    QVERIFY(reference.unreadable());
    QVERIFY(reference.picture().isNull());
    reference.follow(chosen, last);
    QVERIFY(!reference.unreadable());
    QVERIFY(changed.wait());
    QVERIFY(!reference.unreadable());
}

void TestOverlayReference::aCaptureThatDoesNotDecodeShowsItsThumbnail() {
    // The box has no such file: its full size cannot be had, its thumbnail
    // (here the red picture) is shown instead.
    const QString entry = QStringLiteral("3000,/DCIM/100CANON/IMG_0009.CR2");
    QStringList asked;
    OverlayReference reference(ZUNOFileManager::sharedInstance(), [&](const QString& of) {
        asked << of;
        return m_picture;
    });
    QSignalSpy changed(&reference, &OverlayReference::pictureChanged);
    reference.follow(QString(), entry);
    QVERIFY(changed.wait());
    QCOMPARE(asked, QStringList{entry});
    QCOMPARE(reference.reference(), entry);
    QVERIFY(qAbs(qRed(reference.picture().pixel(5, 5)) - 200) < 8);
    QVERIFY(!reference.unreadable());
    // Without a thumbnail either: no picture.
    OverlayReference bare(ZUNOFileManager::sharedInstance(),
                          [](const QString&) { return QString(); });
    QSignalSpy bareChanged(&bare, &OverlayReference::pictureChanged);
    bare.follow(entry, QString());
    QVERIFY(bareChanged.wait());
    QVERIFY(bare.picture().isNull());
    QVERIFY(bare.unreadable());
}

QTEST_GUILESS_MAIN(TestOverlayReference)
#include "tst_overlayreference.moc"

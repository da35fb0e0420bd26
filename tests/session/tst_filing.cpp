/*
 * Puts pictures into a session folder under the camera's name, hands them to a SessionDelivery and
 * checks what comes out: file name, counter, XMP sidecar, bytes and the command that ran. The
 * usual path is settings(), arrive(), settle(): the first makes a new session and moves
 * sessionFolder() on, the second writes the picture there, the third runs the event loop until the
 * delivery calls back. One test takes the longer way through a simulated box, ZUNOFileManager and
 * ActiveSession. The tests share one store and one worker, so the session's name, numbered by
 * settings(), is what keeps their counters apart.
 */
#include "ExifFixture.h"
#include "TestEnvironment.h"
#include "base/ZUNODefaults.h"
#include "link/commands/GetCameraListSocketClient.h"
#include "session/ActiveSession.h"
#include "session/SessionDelivery.h"
#include "session/SessionStore.h"
#include "session/XmpSidecar.h"
#include "sim/CardStore.h"
#include "storage/AtomicFile.h"
#include "storage/CardEntry.h"
#include "storage/StorageWorker.h"
#include "storage/ZUNOFileManager.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <exiv2/exiv2.hpp>

namespace {

// A file that can't be read gives an empty array, so a test sees it as wrong content rather than
// as an error.
QByteArray readAll(const QString& path) {
    return AtomicFile::read(path).value.value_or(QByteArray());
}

bool writeFile(const QString& path, const QByteArray& data) {
    const QFileInfo info(path);
    return AtomicFile::write(info.path(), info.fileName(), data).ok();
}

// The XMP of a sidecar as exiv2 reads it, key -> text.
QMap<QString, QString> xmpOf(const QString& sidecar) {
    QMap<QString, QString> fields;
    Exiv2::XmpData xmp;
    // A packet that doesn't parse gives an empty map. Looking up a key then yields an empty text,
    // and the comparison in the test is what fails.
    if (Exiv2::XmpParser::decode(xmp, readAll(sidecar).toStdString()) != 0)
        return fields;
    // toString() keeps exiv2's notation: a language alternative carries its lang="x-default"
    // prefix and a list is joined by ", ". The expected texts in the tests are written to match.
    for (const auto& datum : xmp)
        fields.insert(QString::fromStdString(datum.key()),
                      QString::fromStdString(datum.toString()));
    return fields;
}

// Every file under `folder`, relative to it, sorted.
QStringList filesUnder(const QString& folder) {
    QStringList found;
    QDir dir(folder);
    // Hidden entries are asked for too, so a leftover dot file breaks the exact comparisons made
    // with this list.
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        // A linked folder counts as one entry under its own name. Following it would list files
        // from elsewhere, or go round in circles if it pointed back up.
        if (info.isDir() && !info.isSymLink()) {
            for (const QString& inner : filesUnder(info.filePath()))
                found << info.fileName() + u'/' + inner;
        } else {
            found << info.fileName();
        }
    }
    // Sorted so that the expected lists don't depend on the order in which folders are read;
    // ".CR2" comes before ".JPG".
    found.sort();
    return found;
}

} // namespace

// Downloads filed into a session: names, counters, sidecars, commands.
class FilingTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    StorageWorker m_worker;
    // Keeps the counters by session name. A second SessionDelivery on it goes on where the first
    // one stopped, which is how a restart is played.
    SessionStore m_store{QStringLiteral("ZUNO Remote filing test")};
    // Number of the last session made; both the folder and the session's name come from it. The
    // literal "Shoot 1" and "Shoot 2" in the tests rely on their place in the run, so a settings()
    // call added before them shifts the numbers.
    int m_session = 0;

    // Follows m_session, so it gives the new session's folder only once settings() has run: "s2"
    // after the second call.
    QString sessionFolder() const { return m_dir.filePath(QStringLiteral("s%1").arg(m_session)); }

    SessionSettings settings(const QString& pattern) {
        SessionSettings s;
        // The number is raised before use, so the first session is "Shoot 1" in folder "s1". A new
        // name also gives each session a counter of its own.
        s.name = QStringLiteral("Shoot %1").arg(++m_session);
        s.nameTemplate = pattern;
        return s;
    }

    // A picture with EXIF, as it arrived under the camera's name in the
    // session folder.
    QString arrive(const QString& cameraName, const QByteArray& bytes) {
        // settings() only picks the number of the folder; nothing has made it on disk yet.
        QDir().mkpath(sessionFolder());
        const QString path = QDir(sessionFolder()).filePath(cameraName);
        if (!writeFile(path, bytes))
            return {};
        ExifFixture::Tags tags = ExifFixture::canonTags();
        // The dates in the expected names come from this tag: 17:05:09 on 4 January 2027 is
        // "20270104-1705" under {date:yyyyMMdd-HHmm}.
        tags << std::pair{"Exif.Photo.DateTimeOriginal", QStringLiteral("2027:01:04 17:05:09")};
        return ExifFixture::addTags(path, tags) ? path : QString();
    }

    // Settles the picture and gives the path it ended at.
    static QString settle(SessionDelivery& delivery, const QString& cameraName,
                          const QString& path) {
        // Stays without a value until the delivery calls back, which keeps "not finished yet"
        // apart from "finished with an error".
        std::optional<StorageResult<QString>> placed;
        delivery.settle(CardEntry::fromBox(QStringLiteral("/DCIM/100CANON/") + cameraName), path,
                        [&](StorageResult<QString> result) { placed = result; });
        // qWaitFor runs the event loop while it waits, so queued work and signals get through. Ten
        // seconds without an answer and an answer with an error both end as an empty path, which
        // fails the caller's check.
        if (!QTest::qWaitFor([&] { return placed.has_value(); }, 10000) || !placed->ok())
            return {};
        return *placed->value;
    }

private slots:
    // Qt Test runs this before the first test and runs none of them if it fails, so no test works
    // in a folder that could not be made.
    void initTestCase() {
        isolateUserStores();
        QVERIFY(m_dir.isValid());
    }

    void namesFromTheTemplateAndTheExif() {
        const SessionSettings s = settings(
            QStringLiteral("{session}/{date:yyyyMMdd-HHmm}_{counter:4}_{iso}_{shutter}.{ext}"));
        SessionDelivery delivery(s, sessionFolder(), {}, m_store, m_worker);
        QSignalSpy problems(&delivery, &SessionDelivery::problem);
        const QString path = arrive(QStringLiteral("IMG_0001.JPG"), ExifFixture::jpegBytes());
        const QString placed = settle(delivery, QStringLiteral("IMG_0001.JPG"), path);
        // Checked before the name, so that a failure shows the delivery's own message. value()
        // gives an empty text when the spy holds nothing, where at() would be out of range.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.value(0).value(0).toString()));
        // {session} makes the folder "Shoot 1", the first counter is padded to "0001", and the
        // shutter's "1/250" becomes "1_250" because a slash in a value must not open another
        // folder.
        QCOMPARE(placed,
                 sessionFolder() + QStringLiteral("/Shoot 1/20270104-1705_0001_100_1_250.JPG"));
        QVERIFY(!QFileInfo::exists(path));
        // The picture was moved, not copied, and this session has no creator, caption or the like,
        // so no sidecar lies beside it.
        QCOMPARE(filesUnder(sessionFolder()),
                 QStringList{QStringLiteral("Shoot 1/20270104-1705_0001_100_1_250.JPG")});
    }

    // A RAW and its JPEG of one release share the counter and the stem; the
    // next release takes the next counter, also after a restart, and a name
    // already taken gives both of a pair the same "-n".
    void releasesAndCounters() {
        // Without {ext} the camera's extension is added after the rendered name, which gives the
        // pair "_001.JPG" and "_001.CR2".
        const SessionSettings s = settings(QStringLiteral("{session}_{counter:3}"));
        const QString folder = sessionFolder();
        {
            // The inner scope ends this delivery before the second one is made, so what the second
            // knows of the counter comes from the store.
            SessionDelivery delivery(s, folder, {}, m_store, m_worker);
            for (const QString& name :
                 {QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_0001.CR2"),
                  QStringLiteral("IMG_0002.JPG")})
                QVERIFY(!settle(delivery, name, arrive(name, ExifFixture::jpegBytes())).isEmpty());
        }
        QCOMPARE(filesUnder(folder),
                 (QStringList{"Shoot 2_001.CR2", "Shoot 2_001.JPG", "Shoot 2_002.JPG"}));
        // Another program run: the counter goes on from the store. A file of
        // the user's has the next name already.
        QVERIFY(writeFile(folder + QStringLiteral("/Shoot 2_003.JPG"), "not ours"));
        // IMG_0003 is a new release and gets counter 3, whose JPEG name is taken. The JPEG goes to
        // "_003-1", and the RAW follows although "_003.CR2" is free, because the suffix belongs to
        // the shared stem.
        SessionDelivery restarted(s, folder, {}, m_store, m_worker);
        const QString jpeg =
            settle(restarted, QStringLiteral("IMG_0003.JPG"),
                   arrive(QStringLiteral("IMG_0003.JPG"), ExifFixture::jpegBytes()));
        const QString raw =
            settle(restarted, QStringLiteral("IMG_0003.CR2"),
                   arrive(QStringLiteral("IMG_0003.CR2"), ExifFixture::jpegBytes()));
        QCOMPARE(QFileInfo(jpeg).fileName(), QStringLiteral("Shoot 2_003-1.JPG"));
        QCOMPARE(QFileInfo(raw).fileName(), QStringLiteral("Shoot 2_003-1.CR2"));
        QCOMPARE(readAll(folder + QStringLiteral("/Shoot 2_003.JPG")), QByteArray("not ours"));
        // counter() is the next number to give out. The clash was solved by the suffix and used up
        // no number, so it is 4 after three releases.
        QCOMPARE(m_store.counter(s.name), 4);
    }

    // Creator, copyright, caption and keywords in every sidecar; in the JPEG
    // itself when chosen, never in a RAW file.
    void metadataInSidecarsAndJpeg() {
        SessionSettings s = settings(QStringLiteral("{original}.{ext}"));
        s.creator = QStringLiteral("Ana Ruiz");
        s.copyright = QStringLiteral("© 2027 Ana Ruiz");
        s.caption = QStringLiteral("Spring catalogue, look 4");
        s.keywords = {QStringLiteral("studio"), QStringLiteral("fashion")};
        s.metadataIntoJpeg = true;
        SessionDelivery delivery(s, sessionFolder(), {}, m_store, m_worker);
        const QString jpeg =
            settle(delivery, QStringLiteral("IMG_0009.JPG"),
                   arrive(QStringLiteral("IMG_0009.JPG"), ExifFixture::jpegBytes()));
        // The RAW is written directly and not through arrive(), which would add EXIF tags and
        // change the bytes that are compared below.
        const QByteArray rawBytes = ExifFixture::tiffBytes(true);
        const QString rawArrived = QDir(sessionFolder()).filePath(QStringLiteral("IMG_0009.CR2"));
        QVERIFY(writeFile(rawArrived, rawBytes));
        const QString raw = settle(delivery, QStringLiteral("IMG_0009.CR2"), rawArrived);

        for (const QString& picture : {jpeg, raw}) {
            // The sidecar's name is the picture's whole name plus ".xmp", so the JPEG and the RAW
            // of one release have one each, such as IMG_0009.JPG.xmp and IMG_0009.CR2.xmp.
            const auto xmp = xmpOf(picture + QStringLiteral(".xmp"));
            QCOMPARE(xmp.value("Xmp.dc.creator"), s.creator);
            QCOMPARE(xmp.value("Xmp.dc.rights"),
                     QStringLiteral("lang=\"x-default\" ") + s.copyright);
            QCOMPARE(xmp.value("Xmp.dc.description"),
                     QStringLiteral("lang=\"x-default\" ") + s.caption);
            QCOMPARE(xmp.value("Xmp.dc.subject"), QStringLiteral("studio, fashion"));
        }
        // Byte for byte the same, although metadataIntoJpeg is on: for a RAW the fields go to the
        // sidecar alone.
        QCOMPARE(readAll(raw), rawBytes);
        // Opened afresh from disk, so the check covers what was really written into the JPEG.
        auto image = Exiv2::ImageFactory::open(jpeg.toStdString());
        image->readMetadata();
        QCOMPARE(QString::fromStdString(image->xmpData()["Xmp.dc.creator"].toString()), s.creator);
        // The picture's own EXIF is kept.
        QCOMPARE(QString::fromStdString(image->exifData()["Exif.Image.Model"].toString()),
                 QStringLiteral("Canon EOS 5D Mark IV"));
    }

    // The review's keys: a rating (1-5) or a colour label (6-9) joins what
    // the sidecar holds.
    void reviewMarksJoinTheSidecar() {
        // No settings() call comes before this, so the picture lands in the folder of the session
        // made last. The sidecar is written directly, without a delivery.
        const QString picture = arrive(QStringLiteral("IMG_0010.JPG"), ExifFixture::jpegBytes());
        // write() gives back an error if there is one, hence the negation. The first write sets
        // only the creator; the next two add a rating and a label, and each must leave the earlier
        // fields alone.
        QVERIFY(!XmpSidecar::write(picture, {QStringLiteral("Ana"), {}, {}, {}, std::nullopt, {}}));
        QVERIFY(!XmpSidecar::write(picture, *XmpSidecar::markOfKey(4)));
        QVERIFY(!XmpSidecar::write(picture, *XmpSidecar::markOfKey(8)));
        // Key 0 stands for no mark, so the result is empty and must not be dereferenced as the two
        // above are.
        QVERIFY(!XmpSidecar::markOfKey(0));
        const auto xmp = xmpOf(XmpSidecar::pathOf(picture));
        QCOMPARE(xmp.value("Xmp.xmp.Rating"), QStringLiteral("4"));
        QCOMPARE(xmp.value("Xmp.xmp.Label"), QStringLiteral("Green"));
        QCOMPARE(xmp.value("Xmp.dc.creator"), QStringLiteral("Ana"));
    }

    // A folder of the template that is a link planted in the session folder
    // is not followed: the picture stays where it arrived.
    void plantedLinkIsNotFollowed() {
        QTemporaryDir outside;
        const SessionSettings s = settings(QStringLiteral("Day/{original}.{ext}"));
        // The link has to be in place before the delivery files anything, so the folder is made
        // here and not left to arrive().
        QDir().mkpath(sessionFolder());
        QVERIFY(QFile::link(outside.path(), QDir(sessionFolder()).filePath(QStringLiteral("Day"))));
        SessionDelivery delivery(s, sessionFolder(), {}, m_store, m_worker);
        QSignalSpy problems(&delivery, &SessionDelivery::problem);
        const QString path = arrive(QStringLiteral("IMG_0011.JPG"), ExifFixture::jpegBytes());
        // Being unable to file under the template still counts as a result with a value: the path
        // where the picture arrived. The trouble is told through problem(), once.
        QCOMPARE(settle(delivery, QStringLiteral("IMG_0011.JPG"), path), path);
        QCOMPARE(problems.size(), 1);
        QVERIFY(QDir(outside.path()).isEmpty());
    }

    // The whole way: the simulator's card, the file manager's download, the
    // session's names and sidecars, and the command's environment.
    void downloadsThroughTheFileManager() {
        SimulatedBox box;
        CardStore::setLayoutForNewCards(*CardLayout::parse(u"album"));
        QVERIFY(box.start());
        std::optional<QStringList> entries;
        GetCameraListSocketClient::sharedClient().getCameraList(
            [&](std::optional<QStringList> list, OptionalError) {
                // A failed listing becomes an empty list, so the wait below ends at once and the
                // check for a JPEG fails instead of a timeout.
                entries = list.value_or(QStringList());
            });
        QTRY_VERIFY_WITH_TIMEOUT(entries.has_value(), 10000);
        // The first JPEG with its RAW.
        QString jpeg, raw;
        for (const QString& entry : *entries) {
            const QString name = CardEntry::fromBox(entry).fileName();
            if (!name.endsWith(QStringLiteral(".JPG")))
                continue;
            // The partner has the same name with another extension: IMG_0001.JPG looks for
            // IMG_0001.CR2. A JPEG without one is passed over.
            const QString rawName = name.left(name.size() - 3) + QStringLiteral("CR2");
            for (const QString& other : *entries)
                if (CardEntry::fromBox(other).fileName() == rawName)
                    raw = other;
            if (!raw.isEmpty()) {
                jpeg = entry;
                break;
            }
        }
        // Checking the JPEG is enough, since it is set only after its RAW was found.
        QVERIFY(!jpeg.isEmpty());

        const QString record = m_dir.filePath(QStringLiteral("hook-record"));
        const QString script = m_dir.filePath(QStringLiteral("record.sh"));
        // Each run appends its ZUNO_ variables and then a line "end", so counting those lines
        // tells how many commands have finished. The record's path comes in as the first argument.
        QVERIFY(writeFile(script,
                          "#!/bin/sh\nenv | grep '^ZUNO_' | sort >> \"$1\"\necho end >> \"$1\"\n"));
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SessionSettings s =
            settings(QStringLiteral("{session}/{date:yyyy}/{counter:4}_{original}"));
        s.creator = QStringLiteral("Ana");
        s.hook = {script, record};
        s.folder = sessionFolder();
        ZUNODefaults::setCameraModel(QStringLiteral("Canon EOS 5D Mark IV"));
        ZUNOFileManager& files = ZUNOFileManager::sharedInstance();
        auto active = std::make_unique<ActiveSession>(files, m_store);
        active->use(s);
        // The runner belongs to the current delivery, so the spy is set after use() and before the
        // first download; otherwise a signal could be missed.
        QSignalSpy hooks(&active->delivery()->hooks(), &HookRunner::hookFinished);
        // One after the other, as the capture intake downloads a release.
        QStringList saved;
        // The RAW is asked for inside the JPEG's completion, so saved holds the JPEG at 0 and the
        // RAW at 1. A failed download adds an empty text, which lets the wait for two entries end.
        files.saveMediaToMacWithRemotePath(jpeg, [&](StorageResult<QString> path) {
            saved << path.value.value_or(QString());
            files.saveMediaToMacWithRemotePath(
                raw, [&](StorageResult<QString> next) { saved << next.value.value_or(QString()); });
        });
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 2, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(hooks.size(), 2, 20000);
        // The catalogue knows where the picture went.
        QCOMPARE(files.photoWithPhotoID(jpeg)->saveDownloadPath, saved.at(0));

        // The review's key 3 rates the picture in its sidecar.
        QSignalSpy marked(active.get(), &ActiveSession::pictureMarked);
        QVERIFY(active->markPicture(saved.at(0), 3));
        // Key 0 has no mark and is refused at once, so the only pictureMarked signal is that of
        // key 3.
        QVERIFY(!active->markPicture(saved.at(0), 0));
        QVERIFY(marked.wait(10000));
        QCOMPARE(marked.at(0).at(1).toString(), QStringLiteral("rating 3"));
        QCOMPARE(marked.at(0).at(2).toString(), QString());
        QCOMPARE(xmpOf(saved.at(0) + QStringLiteral(".xmp")).value("Xmp.xmp.Rating"),
                 QStringLiteral("3"));

        // The next start of the window finds the session again; without
        // one, downloads go to the download folder again.
        active = std::make_unique<ActiveSession>(files, m_store);
        active->restore();
        QVERIFY(active->delivery());
        QCOMPARE(active->delivery()->settings(), s);
        // A download under way when the session is left is still filed by
        // it, and its completion still comes.
        std::optional<StorageResult<QString>> during;
        files.saveMediaToMacWithRemotePath(entries->at(1),
                                           [&](StorageResult<QString> path) { during = path; });
        // Called before the event loop runs again, so the download just started has not completed.
        // It still gets counter 2, the one after the pair's, and is filed in the session being
        // left.
        active->use({});
        QVERIFY(!active->delivery());
        QTRY_VERIFY_WITH_TIMEOUT(during.has_value(), 20000);
        QVERIFY2(during->value.value_or(QString()).contains(QStringLiteral("/0002_")),
                 qPrintable(during->value.value_or(QString())));
        // With no current session in the store, a later restore() has nothing to bring back.
        QVERIFY(m_store.current().isEmpty());
        std::optional<StorageResult<QString>> plain;
        files.saveMediaToMacWithRemotePath(entries->first(),
                                           [&](StorageResult<QString> path) { plain = path; });
        QTRY_VERIFY_WITH_TIMEOUT(plain.has_value(), 20000);
        QCOMPARE(QFileInfo(*plain->value).path(), files.dirImageDownload());

        const QString stem = CardEntry::fromBox(jpeg).fileName().chopped(4);
        const QStringList filed = filesUnder(sessionFolder() + u'/' + s.name);
        // Three pictures, each with a sidecar because a creator is set. The pair has counter 1 and
        // ".CR2" sorts before ".CR2.xmp" and ".JPG", so the RAW comes first.
        QCOMPARE(filed.size(), 6);
        QVERIFY2(filed.first().endsWith(QStringLiteral("/0001_") + stem + QStringLiteral(".CR2")),
                 qPrintable(filed.join(u' ')));
        QCOMPARE(QFileInfo(saved.at(0)).completeBaseName(),
                 QFileInfo(saved.at(1)).completeBaseName());
        QCOMPARE(xmpOf(saved.at(1) + QStringLiteral(".xmp")).value("Xmp.dc.creator"), s.creator);
        QCOMPARE(hooks.at(0).at(1).toString(), QString());
        // The download under way as the session was left has its command too.
        QTRY_COMPARE_WITH_TIMEOUT(readAll(record).count("end\n"), 3, 20000);
        const QString written = QString::fromUtf8(readAll(record));
        // The record holds the variables of all three runs together. Each of these checks shows
        // that some run had the value, not which one.
        QVERIFY2(written.contains(QStringLiteral("ZUNO_FILE=") + saved.at(0) + u'\n'),
                 qPrintable(written));
        QVERIFY(written.contains(QStringLiteral("ZUNO_SESSION=") + s.name + u'\n'));
        QVERIFY(written.contains(QStringLiteral("ZUNO_COUNTER=1\n")));
        QVERIFY(written.contains(QStringLiteral("ZUNO_CAMERA=Canon EOS 5D Mark IV\n")));
        QVERIFY(written.contains(QStringLiteral("ZUNO_ORIGINAL=") +
                                 CardEntry::fromBox(raw).fileName()));
        QVERIFY(written.contains(QStringLiteral("ZUNO_SIDECAR=") + saved.at(1) +
                                 QStringLiteral(".xmp\n")));
    }

    // {serial} is the body's number as the box reports it, else the EXIF's.
    void serialFromTheBoxElseThePicture_data() {
        QTest::addColumn<QString>("boxSerial");
        QTest::addColumn<QString>("expected");
        // The picture carries EXIF77 in both rows, so this one shows that the box's number wins
        // and the next that an empty one falls back to the EXIF.
        QTest::newRow("the box's") << QStringLiteral("0123456789") << QStringLiteral("0123456789");
        QTest::newRow("the picture's") << QString() << QStringLiteral("EXIF77");
    }
    void serialFromTheBoxElseThePicture() {
        QFETCH(QString, boxSerial);
        QFETCH(QString, expected);
        ZUNODefaults::setCameraSerial(boxSerial);
        SessionDelivery delivery(settings(QStringLiteral("{serial}_{original}.{ext}")),
                                 sessionFolder(), {}, m_store, m_worker);
        const QString path = arrive(QStringLiteral("IMG_0001.JPG"), ExifFixture::jpegBytes());
        // The tag must be in the file before settle(), since the name is made from the EXIF found
        // then.
        QVERIFY(ExifFixture::addTags(
            path, {std::pair{"Exif.Photo.BodySerialNumber", QStringLiteral("EXIF77")}}));
        const QString placed = settle(delivery, QStringLiteral("IMG_0001.JPG"), path);
        // The serial is a setting shared by the whole program. It is cleared before the comparison
        // because a failing QCOMPARE leaves the function at once.
        ZUNODefaults::setCameraSerial(QString());
        QCOMPARE(QFileInfo(placed).fileName(), expected + QStringLiteral("_IMG_0001.JPG"));
    }

    // A session let go while a picture is being filed (another one chosen)
    // still runs that picture's command to its end.
    void commandOfASessionLeftStillRuns() {
        const QString ran = m_dir.filePath(QStringLiteral("ran"));
        const QString script = m_dir.filePath(QStringLiteral("late.sh"));
        // The sleep makes the command outlast the release of the delivery. It also leaves time for
        // hooks.wait() to begin, which counts only signals that come after its start.
        QVERIFY(writeFile(script, "#!/bin/sh\nsleep 0.2\ntouch \"$1\"\n"));
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SessionSettings s = settings(QStringLiteral("{counter:4}.{ext}"));
        s.hook = {script, ran};
        auto delivery = SessionDelivery::make(s, sessionFolder(), {}, m_store, m_worker);
        QSignalSpy hooks(&delivery->hooks(), &HookRunner::hookFinished);
        std::optional<StorageResult<QString>> placed;
        delivery->settle(CardEntry::fromBox(QStringLiteral("/DCIM/100CANON/IMG_0001.JPG")),
                         arrive(QStringLiteral("IMG_0001.JPG"), ExifFixture::jpegBytes()),
                         [&](StorageResult<QString> result) { placed = result; });
        // Drops the test's hold on the delivery before the event loop has run, with the filing and
        // the command still to come. Both must finish without it.
        delivery.reset();
        QTRY_VERIFY_WITH_TIMEOUT(placed.has_value(), 10000);
        QVERIFY(hooks.wait(10000));
        QCOMPARE(hooks.at(0).at(1).toString(), QString());
        // The script makes this file after its sleep, so it shows that the command got to its end
        // and was not cut off.
        QVERIFY(QFileInfo::exists(ran));
    }
};

QTEST_GUILESS_MAIN(FilingTest)
#include "tst_filing.moc"

// The album's chains against the simulated box over loopback: listing,
// thumbnails with their attempts and the shared cache, download and delete
// runs with stop and failure, and the EXIF page's fetch. The box's request
// log is the oracle of what was asked.
#include "LinkOutcome.h"
#include "TestEnvironment.h"
#include "base/ZUNODefaults.h"
#include "library/AlbumDeleteChain.h"
#include "library/AlbumDownloadChain.h"
#include "library/AlbumListing.h"
#include "library/AlbumListingChain.h"
#include "library/AlbumThumbnailChain.h"
#include "library/ExifPageLoader.h"
#include "sim/CardStore.h"
#include "storage/ZUNOFileManager.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

namespace {
// A line of the card's listing is a key, a comma and the path. The two IMG_0001 lines have
// neighbouring keys, 3000 and 3001, and count as copies of one picture; the two IMG_0002 lines are
// 197 keys apart, 3003 and 3200, and count as two pictures. deleteTakesExactlyItsOwnCopies rests
// on that difference.
const QString kFirst = QStringLiteral("3000,/DCIM/100CANON/IMG_0001.JPG");
const QString kFirstCopy = QStringLiteral("3001,/DCIM/101CANON/IMG_0001.JPG");
const QString kSecond = QStringLiteral("3003,/DCIM/100CANON/IMG_0002.JPG");
const QString kSecondOther = QStringLiteral("3200,/DCIM/101CANON/IMG_0002.JPG");
const QString kThird = QStringLiteral("3004,/DCIM/100CANON/IMG_0003.JPG");
const QString kMovie = QStringLiteral("3007,/DCIM/100CANON/MVI_0004.MOV");
// Milliseconds for QSignalSpy::wait, which returns as soon as the signal comes, so the long limit
// costs time only when the signal stays away.
constexpr int kWait = 20000;
constexpr QSize kPicture{376, 250};

// Everything queued on the link has been answered, and what the answers
// posted to this thread has run.
bool drainLinkLater() {
    if (!drainLink())
        return false;
    // What the first pass runs may post something more to this thread; the second pass gives that
    // its turn.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return true;
}
} // namespace

// Qt Test calls initTestCase once and init before every test and every data row. The box is
// therefore started a single time, while the card, the cache, the download folder and the request
// log begin afresh for each row.
class TestAlbumChains : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void listingReportsTheLatestRunOnly();
    void thumbnailsComeOnceThenFromTheCache();
    void thumbnailAttempts_data();
    void thumbnailAttempts();
    void restartedThumbnailRunSkipsNothing();
    void downloadRunStopsAfterTheCurrentFile();
    void downloadFailureNamesTheFile();
    void downloadDestinations_data();
    void downloadDestinations();
    void cancelCutsTheFileInHand();
    void deleteTakesExactlyItsOwnCopies();
    void deleteFailureNamesTheFile();
    void exifPageLoads_data();
    void exifPageLoads();
    void exifPageMovedOnIgnoresTheOldFetch();

private:
    // The layout goes first because it applies to cards made from then on; the reset is then what
    // brings it into the box. A test that needs another card than the album calls this again,
    // after init has run.
    void useCard(const CardLayout& layout) {
        CardStore::setLayoutForNewCards(layout);
        m_box.reset();
    }
    // Contents of the logged requests with one command code, in the order asked. The tests read
    // 1038 as the listing, 1012 as a thumbnail, 1013 as a file and 1014 as a deletion.
    QStringList requests(const QString& code) const { return m_box.loggedContentsOf(code); }
    // Asks the box for a fresh listing and returns the lines, the first argument of listed. An
    // empty list may mean a timeout or a failed listing, so callers have to check the content. The
    // request also lands in the box's log.
    QStringList cardLines() {
        AlbumListingChain listing;
        QSignalSpy listed(&listing, &AlbumListingChain::listed);
        listing.start();
        if (!listed.wait(kWait))
            return {};
        return listed.first().first().toStringList();
    }
    // One instance for the whole process: what a test stores or sets is there for the next one
    // unless init clears it.
    ZUNOFileManager& files() { return ZUNOFileManager::sharedInstance(); }

    SimulatedBox m_box;
};

void TestAlbumChains::initTestCase() {
    isolateUserStores();
    QVERIFY(m_box.start());
}

void TestAlbumChains::init() {
    useCard(CardLayout::parse(u"album").value());
    files().cleanCache();
    QDir(files().dirImageDownload()).removeRecursively();
    files().setDirImageDownload(std::nullopt);
    m_box.box()->clearRequestLog();
}

void TestAlbumChains::listingReportsTheLatestRunOnly() {
    AlbumListingChain listing;
    QSignalSpy listed(&listing, &AlbumListingChain::listed);
    listing.start();
    listing.start(); // a connection notification while the first is on its way
    QVERIFY(listed.wait(kWait));
    // Without the drain the count of one could hold merely because the other answer was still
    // under way.
    QVERIFY(drainLinkLater());
    QCOMPARE(listed.size(), 1);
    QCOMPARE(requests("1038").size(), 2);
    const QStringList lines = listed.first().at(0).toStringList();
    // The second argument of listed reports failure: false here, true for the Busy answer below,
    // which brings an empty list.
    QVERIFY(!listed.first().at(1).toBool());
    QVERIFY(lines.contains(kFirst) && lines.contains(kFirstCopy));
    QVERIFY(!listing.isRunning());

    m_box.box()->addFault(u"1038=error:Busy", true);
    listing.start();
    QVERIFY(listed.wait(kWait));
    QVERIFY(listed.last().at(0).toStringList().isEmpty());
    QVERIFY(listed.last().at(1).toBool());
}

void TestAlbumChains::thumbnailsComeOnceThenFromTheCache() {
    const QStringList entries = AlbumListing::build(cardLines(), true).entries();
    QCOMPARE(entries.size(), 13);
    AlbumThumbnailChain chain(files());
    QSignalSpy stored(&chain, &AlbumThumbnailChain::thumbnailStored);
    QSignalSpy finished(&chain, &AlbumThumbnailChain::finished);
    m_box.box()->clearRequestLog();
    chain.start(entries);
    QVERIFY(finished.wait(kWait));
    QCOMPARE(stored.size(), entries.size());
    // One request a file, in list order, with the whole entry; the hidden
    // copies are not asked for.
    QCOMPARE(requests("1012"), entries);
    for (const QString& entry : entries)
        QVERIFY(QFileInfo::exists(*files().thumbImagePathWithRemotePath(entry).value));

    // A second visit: every thumbnail from the cache, movies included.
    m_box.box()->clearRequestLog();
    stored.clear();
    // Nothing has to be fetched now, yet finished must still come from the event loop: a spy's
    // wait counts only signals that arrive after it begins, and would time out if start emitted
    // finished itself.
    chain.start(entries);
    QVERIFY(finished.wait(kWait));
    QVERIFY(requests("1012").isEmpty());
    QVERIFY(stored.isEmpty());
}

void TestAlbumChains::thumbnailAttempts_data() {
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("expectedRequests");
    QTest::addColumn<bool>("storedAtLast");
    // The requests are the failures plus the attempt that succeeds: 1 + 1 = 2, and in the next row
    // 2 + 1 = 3, which is the limit.
    QTest::newRow("fails once") << 1 << 2 << true;
    QTest::newRow("fails twice") << 2 << 3 << true;
    // -1 is a fault that does not wear off, so the file is given up after the third request.
    QTest::newRow("fails always: three attempts") << -1 << 3 << false;
}

void TestAlbumChains::thumbnailAttempts() {
    QFETCH(int, failures);
    QFETCH(int, expectedRequests);
    QFETCH(bool, storedAtLast);
    CardLayout layout = CardLayout::parse(u"album").value();
    layout.thumbnailFaults.insert(QStringLiteral("/DCIM/100CANON/IMG_0002.JPG"), failures);
    useCard(layout);
    const QStringList entries{kFirst, kSecond, kThird};
    AlbumThumbnailChain chain(files());
    QSignalSpy stored(&chain, &AlbumThumbnailChain::thumbnailStored);
    QSignalSpy failed(&chain, &AlbumThumbnailChain::thumbnailFailed);
    QSignalSpy finished(&chain, &AlbumThumbnailChain::finished);
    chain.start(entries);
    QVERIFY(finished.wait(kWait));
    QCOMPARE(requests("1012").count(kSecond), expectedRequests);
    // The files around it are fetched once each and in order.
    QCOMPARE(requests("1012").count(kFirst), 1);
    // kThird being last shows that the second file's attempts are made on the spot, before the run
    // moves on, and not put off to its end.
    QCOMPARE(requests("1012").last(), kThird);
    // A file stored on a later attempt raises no thumbnailFailed. One given up raises it once, and
    // the run still goes on to the third file and finishes.
    QCOMPARE(stored.size(), storedAtLast ? 3 : 2);
    QCOMPARE(failed.size(), storedAtLast ? 0 : 1);
    if (!storedAtLast)
        QCOMPARE(failed.first().first().toString(), kSecond);
}

void TestAlbumChains::restartedThumbnailRunSkipsNothing() {
    const QStringList entries = AlbumListing::build(cardLines(), false).entries();
    AlbumThumbnailChain chain(files());
    QSignalSpy finished(&chain, &AlbumThumbnailChain::finished);
    int restarts = 0;
    // A new listing arrives after the second thumbnail: the chain starts over.
    connect(&chain, &AlbumThumbnailChain::thumbnailStored, this, [&] {
        // restarts goes up at every stored signal at position 2, not just the first. That it ends
        // at 1 shows that the new run stores nothing there: the first two files come from the
        // cache.
        if (chain.position() == 2 && restarts++ == 0)
            chain.start(entries);
    });
    m_box.box()->clearRequestLog();
    chain.start(entries);
    QVERIFY(finished.wait(kWait));
    // An answer to the run cut short may still be under way; it must not bring a second finished.
    QVERIFY(drainLinkLater());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(restarts, 1);
    // Every file fetched exactly once, none skipped, none twice.
    QStringList asked = requests("1012");
    QCOMPARE(asked.size(), entries.size());
    asked.sort();
    QStringList expected = entries;
    expected.sort();
    QCOMPARE(asked, expected);
}

void TestAlbumChains::downloadRunStopsAfterTheCurrentFile() {
    AlbumDownloadChain chain(files());
    QSignalSpy progressed(&chain, &AlbumTransferChain::progressed);
    QSignalSpy done(&chain, &AlbumTransferChain::fileDone);
    QSignalSpy finished(&chain, &AlbumTransferChain::finished);
    chain.start({kFirst, kSecond, kThird});
    QVERIFY(finished.wait(kWait));
    // finished carries whether the run was stopped: false after all three files, true after the
    // cancel below.
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(progressed.size(), 3);
    // progressed gives the number counted from 1, the total and the entry, so the second of three
    // files is 2, 3, kSecond.
    QCOMPARE(progressed.at(1), (QVariantList{2, 3, kSecond}));
    for (const QString& name : {u"IMG_0001.JPG"_qs, u"IMG_0002.JPG"_qs, u"IMG_0003.JPG"_qs})
        QVERIFY(QFileInfo(QDir(files().dirImageDownload()).filePath(name)).size() > 0);

    // Cancel during the first file: it is finished, nothing further is sent.
    files().cleanCache();
    m_box.box()->clearRequestLog();
    connect(&chain, &AlbumTransferChain::progressed, &chain, [&chain](int number) {
        if (number == 1)
            chain.stopAfterCurrent();
    });
    finished.clear();
    done.clear();
    chain.start({kThird, kFirst, kSecond});
    QVERIFY(finished.wait(kWait));
    QVERIFY(drainLinkLater());
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(done.size(), 1);
    QCOMPARE(requests("1013"), QStringList{kThird});
}

void TestAlbumChains::downloadFailureNamesTheFile() {
    AlbumDownloadChain chain(files());
    QSignalSpy failed(&chain, &AlbumTransferChain::failed);
    QSignalSpy finished(&chain, &AlbumTransferChain::finished);
    // The second file's transfer fails.
    connect(&chain, &AlbumTransferChain::progressed, this, [this](int number) {
        // The fault is set as the second file is announced, so the first one has passed untouched.
        // This needs progressed to come before the request for that file is sent.
        if (number == 2)
            m_box.box()->addFault(u"1013=error:Card busy", true);
    });
    chain.start({kFirst, kSecond, kThird});
    QVERIFY(failed.wait(kWait));
    QVERIFY(drainLinkLater());
    QCOMPARE(failed.first().at(0).toString(), kSecond);
    QVERIFY(failed.first().at(1).toString().contains(u"Card busy"));
    // failed takes the place of finished; a listener waiting for finished alone would not learn of
    // the end.
    QVERIFY(finished.isEmpty());
    QVERIFY(!chain.isRunning());
    QCOMPARE(requests("1013"), (QStringList{kFirst, kSecond}));
    const QDir download(files().dirImageDownload());
    QVERIFY(download.exists(u"IMG_0001.JPG"_qs));
    QVERIFY(!download.exists(u"IMG_0002.JPG"_qs));
}

// A download is written into the download folder alone, a picture to be
// looked at into the photo cache alone.
void TestAlbumChains::downloadDestinations_data() {
    QTest::addColumn<AlbumDownloadChain::Destination>("destination");
    QTest::addColumn<bool>("inDownloadFolder");
    QTest::newRow("download folder") << AlbumDownloadChain::Destination::DownloadFolder << true;
    QTest::newRow("photo cache") << AlbumDownloadChain::Destination::PhotoCache << false;
}

void TestAlbumChains::downloadDestinations() {
    QFETCH(AlbumDownloadChain::Destination, destination);
    QFETCH(bool, inDownloadFolder);
    AlbumDownloadChain chain(files());
    QSignalSpy finished(&chain, &AlbumTransferChain::finished);
    chain.start({kFirst, kSecond}, destination);
    QVERIFY(finished.wait(kWait));
    QCOMPARE(finished.first().first().toBool(), false);
    for (const QString& entry : {kFirst, kSecond}) {
        // Both places are looked at in both rows, so a file written into both of them fails the
        // test too.
        QCOMPARE(QFileInfo::exists(*files().downloadPathWithRemotePath(entry).value),
                 inDownloadFolder);
        QCOMPARE(QFileInfo::exists(*files().localOriginalImagePathWithRemotePath(entry).value),
                 !inDownloadFolder);
    }
}

// Cancel while a large file is under way (the box has sent part of it and
// holds the rest): the run ends at once as stopped, the partial file goes,
// the files after it are not asked for, and the link serves the next run.
void TestAlbumChains::cancelCutsTheFileInHand() {
    useCard(CardLayout::parse(u"large:32").value());
    const QStringList lines = cardLines();
    QVERIFY(lines.size() >= 2);
    // The movie is the last line of this card; that it is the 32 MiB file is checked by the total
    // below. The two lines required above leave another file to put after it.
    const QString movie = lines.last();
    // 8388608 bytes are 8 MiB, the same as 8 << 20 in the lambda. The two belong together:
    // cancelNow is called only if progress is reported at exactly that count.
    QVERIFY(m_box.box()->addFault(u"1013=pause:8388608", true));
    m_box.box()->clearRequestLog();
    AlbumDownloadChain chain(files());
    QSignalSpy finished(&chain, &AlbumTransferChain::finished);
    QSignalSpy done(&chain, &AlbumTransferChain::fileDone);
    QList<qint64> received;
    const auto cancelAtPause = connect(&chain, &AlbumDownloadChain::bytesProgressed, &chain,
                                       [&](qint64 bytes, qint64 total) {
                                           received << bytes;
                                           // A QCOMPARE that fails in here leaves only the lambda;
                                           // the test is marked as failed but runs on.
                                           QCOMPARE(total, qint64(32) << 20);
                                           if (bytes == qint64(8) << 20)
                                               chain.cancelNow();
                                       });
    chain.start({movie, lines.first()});
    QVERIFY(finished.wait(kWait));
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(done.isEmpty());
    QCOMPARE(chain.position(), 0);
    QCOMPARE(received.last(), qint64(8) << 20);
    QVERIFY(drainLinkLater());
    QCOMPARE(requests("1013"), QStringList{movie});
    const QDir folder(files().dirImageDownload());
    QVERIFY(!QFileInfo::exists(*files().downloadPathWithRemotePath(movie).value));
    // Partial data would lie in a file with a leading dot, which entryList leaves out on Unix
    // unless QDir::Hidden is given; without the flag the check would pass whatever was there.
    QVERIFY(folder.entryList({u".zuno-*"_qs}, QDir::Files | QDir::Hidden).isEmpty());

    // Cancelled as the next file is announced: it is not sent at all.
    m_box.box()->clearRequestLog();
    finished.clear();
    const auto cancelFirst =
        connect(&chain, &AlbumTransferChain::progressed, &chain, [&] { chain.cancelNow(); });
    chain.start({lines.first(), movie});
    QVERIFY(finished.wait(kWait));
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(drainLinkLater());
    QVERIFY(requests("1013").isEmpty());
    // Both connections have to go before the last run, or the movie would be cancelled again as it
    // is announced.
    disconnect(cancelFirst);
    disconnect(cancelAtPause);

    finished.clear();
    chain.start({movie});
    QVERIFY(finished.wait(kWait));
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(QFileInfo(*files().downloadPathWithRemotePath(movie).value).size(), qint64(32) << 20);
}

void TestAlbumChains::deleteTakesExactlyItsOwnCopies() {
    const AlbumListing listing = AlbumListing::build(cardLines(), false);
    QHash<QString, QStringList> duplicates;
    for (const QString& entry : listing.entries())
        duplicates.insert(entry, listing.duplicatesOf(entry));
    QCOMPARE(listing.duplicatesOf(kFirst), QStringList{kFirstCopy});

    AlbumDeleteChain chain(files());
    QSignalSpy deleted(&chain, &AlbumDeleteChain::linesDeleted);
    QSignalSpy finished(&chain, &AlbumTransferChain::finished);
    m_box.box()->clearRequestLog();
    // IMG_0002 has a namesake far away in keys: it is another picture.
    chain.start({kFirst, kSecond}, duplicates);
    QVERIFY(finished.wait(kWait));
    // An entry's copies go right after it and before the next entry. The entry is sent with its
    // key, the copy by its path alone; the lines reported as deleted are whole in both cases.
    QCOMPARE(requests("1014"), (QStringList{kFirst, u"/DCIM/101CANON/IMG_0001.JPG"_qs, kSecond}));
    QStringList gone;
    for (const auto& signal : deleted)
        gone << signal.first().toStringList();
    QCOMPARE(gone, (QStringList{kFirst, kFirstCopy, kSecond}));
    const QStringList left = cardLines();
    QVERIFY(!left.contains(kFirst) && !left.contains(kFirstCopy) && !left.contains(kSecond));
    QVERIFY(left.contains(kSecondOther));
}

void TestAlbumChains::deleteFailureNamesTheFile() {
    CardLayout layout = CardLayout::parse(u"album").value();
    layout.deleteFaults.insert(QStringLiteral("/DCIM/101CANON/IMG_0001.JPG"));
    useCard(layout);
    AlbumDeleteChain chain(files());
    QSignalSpy deleted(&chain, &AlbumDeleteChain::linesDeleted);
    QSignalSpy failed(&chain, &AlbumTransferChain::failed);
    chain.start({kFirst, kThird}, {{kFirst, {kFirstCopy}}});
    QVERIFY(failed.wait(kWait));
    QVERIFY(drainLinkLater());
    // The entry went; its copy could not; the run ended there.
    QCOMPARE(deleted.size(), 1);
    QCOMPARE(deleted.first().first().toStringList(), QStringList{kFirst});
    QCOMPARE(failed.first().at(0).toString(), kFirstCopy);
    QVERIFY(failed.first().at(1).toString().contains(u"protected"));
    QVERIFY(!requests("1014").contains(kThird));
}

void TestAlbumChains::exifPageLoads_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("fault");
    QTest::addColumn<bool>("hasValues");
    QTest::newRow("picture") << kFirst << false << true;
    // A movie without EXIF is not a failed fetch: loaded comes, fetchFailed stays false and there
    // are just no values.
    QTest::newRow("movie: no EXIF") << kMovie << false << false;
    QTest::newRow("fetch failed") << kThird << true << false;
}

void TestAlbumChains::exifPageLoads() {
    QFETCH(QString, entry);
    QFETCH(bool, fault);
    QFETCH(bool, hasValues);
    if (fault)
        m_box.box()->addFault(u"1013=error:Busy", true);
    ExifPageLoader loader(files(), kPicture);
    QSignalSpy loaded(&loader, &ExifPageLoader::loaded);
    loader.load(entry);
    QVERIFY(loaded.wait(kWait));
    QCOMPARE(loader.entry(), entry);
    QCOMPARE(loader.fetchFailed(), fault);
    QCOMPARE(loader.values().has_value(), hasValues);
    if (hasValues) {
        QVERIFY(loader.values()->device && !loader.values()->device->contains(u"EOS"));
        // Decoded to fit the page, not at the card's full size.
        QVERIFY(!loader.picture().isNull());
        QVERIFY(loader.picture().width() <= kPicture.width() &&
                loader.picture().height() <= kPicture.height());
        // One side has to fill the box, or the picture was made smaller than needed. At three to
        // two it would come out as 375 x 250 in the box of 376 x 250, touching only the height.
        QVERIFY(loader.picture().width() == kPicture.width() ||
                loader.picture().height() == kPicture.height());
    }
}

void TestAlbumChains::exifPageMovedOnIgnoresTheOldFetch() {
    ExifPageLoader loader(files(), kPicture);
    QSignalSpy loaded(&loader, &ExifPageLoader::loaded);
    loader.load(kFirst);
    loader.load(kMovie); // the arrow pressed before the first fetch came back
    QVERIFY(loaded.wait(kWait));
    QVERIFY(drainLinkLater());
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loader.entry(), kMovie);
    // kFirst has EXIF values and the movie has none, so any value here would come from the old
    // fetch.
    QVERIFY(!loader.values());

    // The window closed: a fetch still on its way changes nothing.
    auto* closing = new ExifPageLoader(files(), kPicture);
    QSignalSpy closingLoaded(closing, &ExifPageLoader::loaded);
    closing->load(kThird);
    // Deleted with its fetch under way. The spy outlives the loader but gets nothing more from it,
    // so the drain is there to show that the late answer does no harm once the loader is gone.
    delete closing;
    QVERIFY(drainLinkLater());
    QVERIFY(closingLoaded.isEmpty());
}

QTEST_GUILESS_MAIN(TestAlbumChains)
#include "tst_albumchains.moc"

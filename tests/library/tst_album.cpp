// The album's listing without widgets: sorting, duplicate removal and the
// links it keeps, type filters, the selection and the buttons it enables.
#include "library/AlbumBrowser.h"
#include "library/AlbumListing.h"

#include <QTest>

using Links = QHash<QString, QStringList>;
// Lets a Links value travel through QVariant, as addColumn() and QFETCH need. It maps a listed
// entry to the hidden copies linked to it. The macro takes the alias because the comma in the full
// template type would split its argument.
Q_DECLARE_METATYPE(Links)

class TestAlbum : public QObject {
    Q_OBJECT

private slots:
    void sorting_data();
    void sorting();
    void duplicates_data();
    void duplicates();
    void rebuildingKeepsHiddenDuplicates();
    void typeFilters_data();
    void typeFilters();
    void selectionAndButtons();
    void selectionFollowsFilterAndListing();
};

// A line is a key, a comma and a path. As text "10" and "100" would come before "9"; by number the
// order is 9, 10, 100.
void TestAlbum::sorting_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("descend");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("keys by number, not as text")
        << QStringList{"10,/D/B.JPG", "9,/D/A.JPG", "100,/D/C.JPG"} << false
        << QStringList{"9,/D/A.JPG", "10,/D/B.JPG", "100,/D/C.JPG"};
    QTest::newRow("descend reverses")
        << QStringList{"10,/D/B.JPG", "9,/D/A.JPG", "100,/D/C.JPG"} << true
        << QStringList{"100,/D/C.JPG", "10,/D/B.JPG", "9,/D/A.JPG"};
    QTest::newRow("equal keys by text") << QStringList{"5,/D/B.JPG", "5,/D/A.JPG"} << false
                                        << QStringList{"5,/D/A.JPG", "5,/D/B.JPG"};
    // Lines whose key is empty, missing or not a number form a group ahead of the numbered ones.
    // Within it plain character order applies: a comma comes before a slash, and a slash before X.
    QTest::newRow("entries without a numeric key first, as text")
        << QStringList{"7,/D/K.JPG", "/D/Z.JPG", "X1,/D/Y.JPG", "/D/A.JPG", ",/D/E.JPG"} << false
        << QStringList{",/D/E.JPG", "/D/A.JPG", "/D/Z.JPG", "X1,/D/Y.JPG", "7,/D/K.JPG"};
    // Only digits make a number here, so " 2" and "-1" are sorted as text, the blank before the
    // minus sign, and both go ahead of 3.
    QTest::newRow("a key with a sign or a blank is not a number")
        << QStringList{"3,/D/A.JPG", "-1,/D/B.JPG", " 2,/D/C.JPG"} << false
        << QStringList{" 2,/D/C.JPG", "-1,/D/B.JPG", "3,/D/A.JPG"};
}

void TestAlbum::sorting() {
    QFETCH(QStringList, lines);
    QFETCH(bool, descend);
    QFETCH(QStringList, expected);
    QCOMPARE(AlbumListing::sortedLines(lines, descend), expected);
    // No file name occurs twice in a row of the table, so building the listing drops nothing and
    // must give the same order as the bare sort.
    QCOMPARE(AlbumListing::build(lines, descend).entries(), expected);
}

// A line is hidden when one of the last four listed entries has the same file name and a key less
// than 99 away. The rows probe both limits from either side, then the lines to which the rule does
// not apply.
void TestAlbum::duplicates_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("descend");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<Links>("links");
    const QString a = "100,/DCIM/100CANON/IMG_0001.JPG";
    const QString b = "150,/DCIM/101CANON/IMG_0001.JPG";
    QTest::newRow("keys 50 apart: hidden, linked")
        << QStringList{b, a} << false << QStringList{a} << Links{{a, {b}}};
    // Walking down, 150 comes first and is listed, and 100 becomes its hidden copy. Which of two
    // copies is shown thus depends on the direction.
    QTest::newRow("descend: the first in order keeps the name")
        << QStringList{a, b} << true << QStringList{b} << Links{{b, {a}}};
    QTest::newRow("keys 98 apart: hidden")
        << QStringList{"100,/A/X.JPG", "198,/B/X.JPG"} << false << QStringList{"100,/A/X.JPG"}
        << Links{{"100,/A/X.JPG", {"198,/B/X.JPG"}}};
    // 199 - 100 = 99 is the first distance that counts as another picture; the row above, with 98,
    // is the last that counts as a copy.
    QTest::newRow("keys 99 apart: both listed")
        << QStringList{"100,/A/X.JPG", "199,/B/X.JPG"} << false
        << QStringList{"100,/A/X.JPG", "199,/B/X.JPG"} << Links{};
    QTest::newRow("other name: listed") << QStringList{"100,/A/X.JPG", "101,/A/X.CR2"} << false
                                        << QStringList{"100,/A/X.JPG", "101,/A/X.CR2"} << Links{};
    // When key 5 is reached, the last four listed are 1, 2, 3 and 4, so the X.JPG of key 1 is
    // still among them.
    QTest::newRow("within the last four: hidden")
        << QStringList{"1,/A/X.JPG", "2,/A/B.JPG", "3,/A/C.JPG", "4,/A/D.JPG", "5,/B/X.JPG"}
        << false << QStringList{"1,/A/X.JPG", "2,/A/B.JPG", "3,/A/C.JPG", "4,/A/D.JPG"}
        << Links{{"1,/A/X.JPG", {"5,/B/X.JPG"}}};
    // One more entry in between pushes key 1 out of the last four. The keys are just 5 apart, yet
    // the second X.JPG is listed.
    QTest::newRow("further back than four: listed")
        << QStringList{"1,/A/X.JPG", "2,/A/B.JPG", "3,/A/C.JPG",
                       "4,/A/D.JPG", "5,/A/E.JPG", "6,/B/X.JPG"}
        << false << QStringList{"1,/A/X.JPG", "2,/A/B.JPG", "3,/A/C.JPG",
                                "4,/A/D.JPG", "5,/A/E.JPG", "6,/B/X.JPG"}
        << Links{};
    // Hidden lines take no slot of the ring.
    QTest::newRow("two copies of one picture")
        << QStringList{"1,/A/X.JPG", "2,/B/X.JPG", "3,/C/X.JPG"} << false
        << QStringList{"1,/A/X.JPG"} << Links{{"1,/A/X.JPG", {"2,/B/X.JPG", "3,/C/X.JPG"}}};
    // Linked to the entry it is close to, not to every entry of its name.
    QTest::newRow("linked to the near entry only")
        << QStringList{"100,/A/X.JPG", "300,/B/X.JPG", "350,/C/X.JPG"} << false
        << QStringList{"100,/A/X.JPG", "300,/B/X.JPG"} << Links{{"300,/B/X.JPG", {"350,/C/X.JPG"}}};
    // Without keys there is no distance to judge by, so an equal name alone must not hide a file.
    QTest::newRow("no keys: one name in two folders is two files")
        << QStringList{"/DCIM/100NIKON/DSC_0001.JPG", "/DCIM/101NIKON/DSC_0001.JPG"} << false
        << QStringList{"/DCIM/100NIKON/DSC_0001.JPG", "/DCIM/101NIKON/DSC_0001.JPG"} << Links{};
    QTest::newRow("a key that is not a number matches nothing")
        << QStringList{"40,/A/X.JPG", "X1,/B/X.JPG", "/C/X.JPG"} << false
        << QStringList{"/C/X.JPG", "X1,/B/X.JPG", "40,/A/X.JPG"} << Links{};
    QTest::newRow("empty lines dropped")
        << QStringList{"", "1,/A/X.JPG", ""} << false << QStringList{"1,/A/X.JPG"} << Links{};
    // The same line twice is no copy in another folder: the repeat is dropped and leaves no link.
    QTest::newRow("a bare path listed twice is one entry")
        << QStringList{"/A/X.JPG", "/A/X.JPG"} << false << QStringList{"/A/X.JPG"} << Links{};
}

void TestAlbum::duplicates() {
    QFETCH(QStringList, lines);
    QFETCH(bool, descend);
    QFETCH(QStringList, entries);
    QFETCH(Links, links);
    const AlbumListing listing = AlbumListing::build(lines, descend);
    QCOMPARE(listing.entries(), entries);
    QStringList ignored;
    for (const QString& entry : entries) {
        // value() gives an empty list for an entry the table does not mention, so this also checks
        // that no unexpected link was made.
        QCOMPARE(listing.duplicatesOf(entry), links.value(entry));
        for (const QString& hidden : links.value(entry)) {
            // The link must hold in both directions: from the entry to its copies and from a copy
            // back to its entry.
            QCOMPARE(listing.duplicatedBy(hidden), entry);
            // The ignore list holds bare paths, so the key is cut off at the first comma:
            // "198,/B/X.JPG" becomes "/B/X.JPG".
            ignored << hidden.section(u',', 1);
        }
    }
    const QStringList ignoreList = listing.ignoreList();
    // Compared as sets, which leaves the order of the ignore list open.
    QCOMPARE(QSet<QString>(ignoreList.cbegin(), ignoreList.cend()),
             QSet<QString>(ignored.cbegin(), ignored.cend()));
}

void TestAlbum::rebuildingKeepsHiddenDuplicates() {
    const QStringList lines{"100,/A/IMG_1.JPG", "150,/B/IMG_1.JPG", "200,/A/IMG_2.JPG",
                            "210,/B/IMG_2.JPG", "220,/A/IMG_3.JPG"};
    AlbumBrowser browser;
    // IMG_1 has keys 50 apart and IMG_2 keys 10 apart, so both second copies are hidden. IMG_3 has
    // no copy.
    browser.setLines(lines, false);
    QCOMPARE(browser.shown(),
             (QStringList{"100,/A/IMG_1.JPG", "200,/A/IMG_2.JPG", "220,/A/IMG_3.JPG"}));
    // IMG_2 and its copy went from the card: IMG_1's copy stays hidden and
    // linked, so deleting IMG_1 later still deletes it.
    browser.removeLines({"200,/A/IMG_2.JPG", "210,/B/IMG_2.JPG"}, false);
    QCOMPARE(browser.shown(), (QStringList{"100,/A/IMG_1.JPG", "220,/A/IMG_3.JPG"}));
    QCOMPARE(browser.listing().duplicatesOf("100,/A/IMG_1.JPG"), QStringList{"150,/B/IMG_1.JPG"});
    QCOMPARE(browser.listing().ignoreList(), QStringList{"/B/IMG_1.JPG"});
    // An entry deleted while its copy stayed (the copy's delete failed):
    // the copy is a file on the card again and is listed.
    browser.removeLines({"100,/A/IMG_1.JPG"}, false);
    // With 100 gone, no listed entry of that name is near 150, so the line is no longer a copy.
    QCOMPARE(browser.shown(), (QStringList{"150,/B/IMG_1.JPG", "220,/A/IMG_3.JPG"}));
}

// The type hangs on the extension of the file name, in upper or lower case. The later rows place
// type words in a folder, in the key and in a name with nothing before its dot, where they must
// not count.
void TestAlbum::typeFilters_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("jpg");
    QTest::addColumn<bool>("raw");
    QTest::addColumn<bool>("movie");
    QTest::newRow("jpg") << "1,/DCIM/100CANON/IMG_0001.JPG" << true << false << false;
    QTest::newRow("jpg lower case") << "/DCIM/IMG_0001.jpg" << true << false << false;
    QTest::newRow("jpeg") << "/DCIM/IMG_0001.JPEG" << true << false << false;
    QTest::newRow("cr2") << "1,/DCIM/IMG_0001.CR2" << false << true << false;
    QTest::newRow("cr3") << "1,/DCIM/IMG_0001.CR3" << false << true << false;
    QTest::newRow("nef") << "/DCIM/DSC_0001.NEF" << false << true << false;
    QTest::newRow("raw") << "/DCIM/DSC_0001.RAW" << false << true << false;
    QTest::newRow("mov") << "1,/DCIM/MVI_0001.MOV" << false << false << true;
    QTest::newRow("mp4") << "/DCIM/MVI_0001.mp4" << false << false << true;
    QTest::newRow("avi") << "/DCIM/MVI_0001.AVI" << false << false << true;
    // The type is the file's, not a word somewhere in the entry.
    QTest::newRow("movie in a JPG folder") << "1,/DCIM/JPG/MVI_1.MOV" << false << false << true;
    QTest::newRow("key holding RAW") << "RAW,/DCIM/IMG_1.JPG" << true << false << false;
    QTest::newRow("no extension") << "1,/DCIM/README" << false << false << false;
    QTest::newRow("dot file") << "1,/DCIM/.JPG" << false << false << false;
}

void TestAlbum::typeFilters() {
    QFETCH(QString, entry);
    QFETCH(bool, jpg);
    QFETCH(bool, raw);
    QFETCH(bool, movie);
    QCOMPARE(AlbumTypes::matches(entry, AlbumFilter::All), true);
    QCOMPARE(AlbumTypes::matches(entry, AlbumFilter::Jpg), jpg);
    QCOMPARE(AlbumTypes::matches(entry, AlbumFilter::Raw), raw);
    QCOMPARE(AlbumTypes::matches(entry, AlbumFilter::Video), movie);
    // The lists keep the listing's order.
    const AlbumListing listing = AlbumListing::build({"0,/D/A.JPG", entry, "9999,/D/Z.MOV"}, false);
    QCOMPARE(listing.filtered(AlbumFilter::Video).contains(entry), movie);
    QCOMPARE(listing.filtered(AlbumFilter::Video).last(), QString("9999,/D/Z.MOV"));
}

// The fourth line is a copy of the first, 3 keys away with the same name, and so is hidden from
// the start. The later steps rely on that.
void TestAlbum::selectionAndButtons() {
    AlbumBrowser browser;
    browser.setLines({"1,/D/A.JPG", "2,/D/B.CR2", "3,/D/C.MOV", "4,/E/A.JPG"}, false);
    QCOMPARE(browser.shown(), (QStringList{"1,/D/A.JPG", "2,/D/B.CR2", "3,/D/C.MOV"}));
    using States = AlbumBrowser::ButtonStates;
    // The first two flags are the ones a movie in the selection switches off. The last two need no
    // more than a selection that is not empty.
    QCOMPARE(browser.buttonStates(), (States{false, false, false, false}));

    // Click order is kept; a second click unmarks.
    browser.toggle("2,/D/B.CR2");
    browser.toggle("1,/D/A.JPG");
    QCOMPARE(browser.selection(), (QStringList{"2,/D/B.CR2", "1,/D/A.JPG"}));
    QCOMPARE(browser.buttonStates(), (States{true, true, true, true}));
    // A movie in the selection: no EXIF, no viewer; download and delete stay.
    browser.toggle("3,/D/C.MOV");
    QCOMPARE(browser.buttonStates(), (States{false, false, true, true}));
    // setSelectAll() has not been called yet: the answer follows from the selection, which now
    // holds the three shown entries, and turns false again as soon as one is unmarked.
    QVERIFY(browser.selectAll()); // every shown entry is selected now
    browser.toggle("3,/D/C.MOV");
    QVERIFY(!browser.selectAll());
    QCOMPARE(browser.selection(), (QStringList{"2,/D/B.CR2", "1,/D/A.JPG"}));
    // A hidden line cannot be selected.
    browser.toggle("4,/E/A.JPG");
    QCOMPARE(browser.selection().size(), 2);

    // The confirmation names the hidden copy that goes with its entry.
    QCOMPARE(browser.deletionOf(browser.selection()),
             (QStringList{"2,/D/B.CR2", "1,/D/A.JPG", "4,/E/A.JPG"}));

    browser.setSelectAll(true);
    // Selecting everything gives the order of the list, not the earlier click order.
    QCOMPARE(browser.selection(), browser.shown());
    browser.setSelectAll(false);
    QVERIFY(browser.selection().isEmpty());
    QCOMPARE(browser.buttonStates(), (States{false, false, false, false}));
}

void TestAlbum::selectionFollowsFilterAndListing() {
    AlbumBrowser browser;
    browser.setLines({"1,/D/A.JPG", "2,/D/B.CR2", "3,/D/C.JPG", "4,/D/D.MOV"}, false);
    // Clicked in the order 3, 2, 1, so that a selection kept in click order can be told from one
    // rebuilt in list order.
    browser.toggle("3,/D/C.JPG");
    browser.toggle("2,/D/B.CR2");
    browser.toggle("1,/D/A.JPG");

    // The JPG filter still shows two of them: they stay selected, in order.
    browser.setFilter(AlbumFilter::Jpg);
    QCOMPARE(browser.shown(), (QStringList{"1,/D/A.JPG", "3,/D/C.JPG"}));
    QCOMPARE(browser.selection(), (QStringList{"3,/D/C.JPG", "1,/D/A.JPG"}));
    QVERIFY(browser.isSelected("1,/D/A.JPG"));
    QVERIFY(!browser.isSelected("2,/D/B.CR2"));

    browser.setSelectAll(true);
    browser.setFilter(AlbumFilter::Video);
    // The selected pictures are not shown under the movie filter and drop out. The one movie shown
    // is unmarked, so the select-all state goes with them.
    QVERIFY(!browser.selectAll());
    QVERIFY(browser.selection().isEmpty());

    // A new listing keeps the selected entries still on the card.
    browser.setFilter(AlbumFilter::All);
    // Going back to the full list does not bring the dropped selection back. If it did, these two
    // clicks would unmark the entries instead of marking them.
    browser.toggle("1,/D/A.JPG");
    browser.toggle("3,/D/C.JPG");
    browser.setLines({"3,/D/C.JPG", "5,/D/E.JPG"}, false);
    // Entry 1 is not in the new lines and leaves the selection, 3 stays, and the new entry 5
    // starts unmarked.
    QCOMPARE(browser.selection(), QStringList{"3,/D/C.JPG"});
    QCOMPARE(browser.shown(), (QStringList{"3,/D/C.JPG", "5,/D/E.JPG"}));
}

// Runs on QCoreApplication, so no display is needed; code under test must not create widgets.
QTEST_GUILESS_MAIN(TestAlbum)
#include "tst_album.moc"

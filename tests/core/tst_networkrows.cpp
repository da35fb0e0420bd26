// The network screen's rules: row order and states, the connect action and
// what the box can carry in a join.
#include "base/PreferenceKeys.h"
#include "core/NetworkInput.h"
#include "core/NetworkRows.h"

#include <QTest>

// Checks how network rows are ordered, what each row shows, which connect action it leads to, and
// which names, passwords and security codes are accepted. Each slot ending in _data fills a table,
// and Qt Test then runs the slot of the same name once per table row, which reads its values with
// QFETCH. The rows are hand-built RouterModel objects and the inputs plain strings. The tests
// share no state, so they can run singly or in any order.
class TestNetworkRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void order_data();
    void order();
    void rowStates_data();
    void rowStates();
    void signalImages_data();
    void signalImages();
    void connectAction_data();
    void connectAction();
    void input_data();
    void input();
    void securityText_data();
    void securityText();
};

namespace {

// The order matters: the expected lists in order_data follow it. Office, with security 0, is the
// only open network here.
QList<RouterModel> reply() {
    return {RouterModel(u"HomeNet"_qs, 3, 4), RouterModel(u"Office"_qs, 0, 2),
            RouterModel(u"Studio 5G"_qs, 2, 3)};
}

// The extra row becomes a fixed marker, so the comparison depends on its flag and position and not
// on its caption.
QStringList names(const QList<RouterModel>& rows) {
    QStringList out;
    for (const RouterModel& row : rows)
        out << (row.isOthers() ? u"<others>"_qs : row.routerSSID());
    return out;
}

} // namespace

void TestNetworkRows::order_data() {
    QTest::addColumn<bool>("switchOn");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("rows");

    // The switch wins over a current network: Office is in the reply, yet not even the extra row
    // remains.
    QTest::newRow("switch off: no rows") << false << u"Office"_qs << QStringList{};
    QTest::newRow("no current network")
        << true << QString() << QStringList{"HomeNet", "Office", "Studio 5G", "<others>"};
    // Studio 5G moves from third place to first, while HomeNet and Office keep their order from
    // the reply.
    QTest::newRow("current listed first")
        << true << u"Studio 5G"_qs << QStringList{"Studio 5G", "HomeNet", "Office", "<others>"};
    // A stored name the box does not list marks nothing and adds no row.
    QTest::newRow("current not listed")
        << true << u"Elsewhere"_qs << QStringList{"HomeNet", "Office", "Studio 5G", "<others>"};
}

void TestNetworkRows::order() {
    QFETCH(bool, switchOn);
    QFETCH(QString, current);
    QFETCH(QStringList, rows);
    // The predicate stands in for the saved records and knows HomeNet only. One listing serves
    // both calls to rows below, and the isSaved check there also covers the extra row, which must
    // come out as not saved.
    const NetworkRows::Listing listing = NetworkRows::split(
        reply(), current, [](const QString& name) { return name == u"HomeNet"_qs; });
    QCOMPARE(names(NetworkRows::rows(switchOn, current, listing, u"Others"_qs)), rows);
    // isSaved comes from the saved records, whichever part a network is in.
    for (const RouterModel& row : NetworkRows::rows(switchOn, current, listing, u"Others"_qs))
        QCOMPARE(row.isSaved(), row.routerSSID() == u"HomeNet"_qs);
}

void TestNetworkRows::rowStates_data() {
    QTest::addColumn<RouterModel>("row");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("passwordKept");
    // check, lock, delete, connect
    QTest::addColumn<QList<bool>>("shown");

    // rowStates passes HomeNet as the current network for every table row, so the name alone
    // decides whether a row counts as current. The current one gets the check mark and no connect
    // button.
    QTest::newRow("current network")
        << RouterModel(u"HomeNet"_qs, 3, 4) << true << true << QList<bool>{true, true, true, false};
    QTest::newRow("current, no password kept") << RouterModel(u"HomeNet"_qs, 3, 4) << true << false
                                               << QList<bool>{true, true, false, false};
    QTest::newRow("saved with password")
        << RouterModel(u"Studio"_qs, 2, 3) << true << true << QList<bool>{false, true, true, true};
    // Without a kept password the delete button goes, but the network can still be connected to.
    QTest::newRow("saved, no password kept") << RouterModel(u"Studio"_qs, 2, 3) << true << false
                                             << QList<bool>{false, true, false, true};
    // A kept password alone is not enough for the delete button: the row must be marked as saved
    // too.
    QTest::newRow("unconfirmed record") << RouterModel(u"Studio"_qs, 2, 3) << false << true
                                        << QList<bool>{false, true, false, true};
    // The lock follows the security code, so 0 shows none.
    QTest::newRow("open network") << RouterModel(u"Office"_qs, 0, 2) << false << false
                                  << QList<bool>{false, false, false, true};
}

void TestNetworkRows::rowStates() {
    QFETCH(RouterModel, row);
    QFETCH(bool, saved);
    QFETCH(bool, passwordKept);
    QFETCH(QList<bool>, shown);
    // The saved flag travels inside the row, whereas passwordKept is a separate argument to
    // stateOf.
    row.setIsSaved(saved);
    const NetworkRows::RowState state = NetworkRows::stateOf(row, u"HomeNet"_qs, passwordKept);
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments. The order must match the four flags in the "shown" column.
    QCOMPARE((QList<bool>{state.checkMark, state.lock, state.deleteButton, state.connectButton}),
             shown);
    QVERIFY(!state.joinOthersButton);

    // This row gets a current network and a kept password as well, to show that neither gives it
    // an ordinary row's buttons or check mark.
    RouterModel others;
    others.setIsOthers(true);
    const NetworkRows::RowState othersState = NetworkRows::stateOf(others, u"HomeNet"_qs, true);
    QVERIFY(othersState.joinOthersButton);
    QVERIFY(!othersState.connectButton && !othersState.deleteButton && !othersState.checkMark);
}

// Values 1 to 4 map to the image numbered one lower, so 3 gives wifi_2.
void TestNetworkRows::signalImages_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("image");
    QTest::newRow("0") << 0 << QString();
    QTest::newRow("1") << 1 << u"wifi_0"_qs;
    QTest::newRow("2") << 2 << u"wifi_1"_qs;
    QTest::newRow("3") << 3 << u"wifi_2"_qs;
    QTest::newRow("4") << 4 << u"wifi_3"_qs;
    // 5 shares the image of 4, while values outside 1 to 5 give an empty name instead of the
    // nearest image.
    QTest::newRow("5") << 5 << u"wifi_3"_qs;
    QTest::newRow("6") << 6 << QString();
    QTest::newRow("-45") << -45 << QString();
}

void TestNetworkRows::signalImages() {
    QFETCH(int, signal);
    QFETCH(QString, image);
    QCOMPARE(NetworkRows::signalImage(signal), image);
}

void TestNetworkRows::connectAction_data() {
    QTest::addColumn<int>("security");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<int>("recordSecurity"); // -1: no record
    QTest::addColumn<int>("action");
    using A = NetworkRows::ConnectAction;
    QTest::newRow("open") << 0 << false << -1 << int(A::JoinOpen);
    // Security 0 decides first: the record's differing code 3 does not lead to a password prompt.
    QTest::newRow("open with a record") << 0 << true << 3 << int(A::JoinOpen);
    QTest::newRow("saved, same code") << 3 << true << 3 << int(A::JoinSaved);
    // A saved network whose code changed from 2 to 3 asks again, because the record must match the
    // row's present security.
    QTest::newRow("saved, other code") << 3 << true << 2 << int(A::AskPassword);
    // The codes agree, but a record counts only if the row is also marked as saved.
    QTest::newRow("record not confirmed") << 3 << false << 3 << int(A::AskPassword);
    QTest::newRow("no record") << 3 << false << -1 << int(A::AskPassword);
}

void TestNetworkRows::connectAction() {
    QFETCH(int, security);
    QFETCH(bool, saved);
    QFETCH(int, recordSecurity);
    QFETCH(int, action);
    RouterModel row(u"HomeNet"_qs, security, 4);
    row.setIsSaved(saved);
    // Stays empty for -1, which is how connectAction is told that there is no record.
    std::optional<QVariantMap> record;
    if (recordSecurity >= 0)
        record = QVariantMap{
            {QString::fromLatin1(PreferenceKeys::kSaveRouterSSIDKey), u"HomeNet"_qs},
            {QString::fromLatin1(PreferenceKeys::kSaveRouterEncryptionenKey), recordSecurity}};
    QCOMPARE(int(NetworkRows::connectAction(row, record)), action);
}

void TestNetworkRows::input_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("security");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("problem"); // empty: may be sent

    QTest::newRow("secured") << "HomeNet" << 3 << "homenet-pass"
                             << "";
    QTest::newRow("open takes no password") << "Office" << 0 << ""
                                            << "";
    // A comma is refused in a name but allowed in a password.
    QTest::newRow("UTF-8, comma in the password") << "Café Straße" << 3 << "grüße,2024"
                                                  << "";
    // A name made only of blanks counts as empty.
    QTest::newRow("no name") << "  " << 0 << ""
                             << "Network Name Empty";
    QTest::newRow("empty name") << "" << 3 << "x"
                                << "Network Name Empty";
    QTest::newRow("comma in the name") << "Lobby, Guest" << 0 << ""
                                       << "Network Name Comma";
    QTest::newRow("line feed in the name") << "Home\nNet" << 0 << ""
                                           << "Network Name Unsupported";
    QTest::newRow("33 bytes") << QString(33, u'a') << 0 << ""
                              << "Network Name Too Long";
    // The limit is 32 bytes of UTF-8, not 32 characters: é takes two bytes, so 16 of them just fit
    // and 17 make 34.
    QTest::newRow("32 bytes of UTF-8") << QString(16, u'é') << 0 << ""
                                       << "";
    QTest::newRow("17 two-byte characters") << QString(17, u'é') << 0 << ""
                                            << "Network Name Too Long";
    // An empty password is a problem only for a secured network; the open one above passes with
    // none.
    QTest::newRow("no password") << "HomeNet" << 3 << ""
                                 << "Network Password Empty";
    QTest::newRow("line feed in the password") << "HomeNet" << 3 << "pass\nword"
                                               << "Network Password Unsupported";
    // Half a surrogate pair has no valid UTF-8 form, so it cannot be sent.
    QTest::newRow("lone surrogate")
        << "HomeNet" << 3 << QString(QChar(0xd800)) << "Network Password Unsupported";
    QTest::newRow("65 bytes") << "HomeNet" << 3 << QString(65, u'x') << "Network Password Too Long";
    QTest::newRow("negative security") << "HomeNet" << -1 << "x"
                                       << "Network Security Unknown";
}

void TestNetworkRows::input() {
    QFETCH(QString, name);
    QFETCH(int, security);
    QFETCH(QString, password);
    QFETCH(QString, problem);
    const char* found = NetworkInput::problem(name, security, password);
    // A null result means the input may be sent. It becomes a null QString, which compares equal
    // to the table's empty text.
    QCOMPARE(found ? QString::fromLatin1(found) : QString(), problem);
    // The command line says it in words, not by the key.
    if (found)
        QVERIFY(!NetworkInput::describe(found).contains(u"Network"_qs));
}

void TestNetworkRows::securityText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("security"); // -1: refused
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("3") << "3" << 3;
    QTest::newRow("leading zero") << "03" << 3;
    QTest::newRow("int's largest") << "2147483647" << 2147483647;
    // One more than the largest int is refused and does not wrap to a negative code.
    QTest::newRow("past int") << "2147483648" << -1;
    QTest::newRow("11 digits") << "99999999999" << -1;
    QTest::newRow("negative") << "-1" << -1;
    // Only plain digits count: signs, surrounding blanks and fractions are refused, though leading
    // zeros pass.
    QTest::newRow("plus sign") << "+3" << -1;
    QTest::newRow("blank before") << " 3" << -1;
    QTest::newRow("blank after") << "3 " << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("word") << "wpa" << -1;
    QTest::newRow("fraction") << "3.0" << -1;
    // U+0663 is a decimal digit in Unicode with the value 3, but only ASCII digits are accepted.
    QTest::newRow("Arabic-Indic digit") << u"\u0663"_qs << -1;
}

void TestNetworkRows::securityText() {
    QFETCH(QString, text);
    QFETCH(int, security);
    const std::optional<int> read = NetworkInput::securityFromText(text);
    // A refusal arrives as an empty optional and is compared as -1, the table's mark for it.
    QCOMPARE(read.value_or(-1), security);
}

// Runs with a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestNetworkRows)
#include "tst_networkrows.moc"

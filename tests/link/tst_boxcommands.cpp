// The box's network and firmware commands, against the simulated box.
#include "LogCapture.h"
#include "TestEnvironment.h"
#include "base/NotificationCenter.h"
#include "base/SavedNetworks.h"
#include "base/ZUNODefaults.h"
#include "link/commands/DeviceVersionSocketClient.h"
#include "link/commands/FirmWareMD5CheckSocketClient.h"
#include "link/commands/FirmWareUpdateSocketClient.h"
#include "link/commands/FirmWareVersionSocketClient.h"
#include "link/commands/FirmwareADMD5CheckSocketClient.h"
#include "link/commands/FirmwareADUpdateSocketClient.h"
#include "link/commands/FirmwareFile.h"
#include "link/commands/GetAllRouterSocketClient.h"
#include "link/commands/JoinRouterSocketClient.h"
#include "link/commands/RemoveRouterSocketClient.h"
#include "link/commands/RouterConnectSocketClient.h"
#include "link/parse/RouterListParse.h"
#include "sim/NetworkList.h"
#include "wire/WireFormat.h"

#include <QCryptographicHash>
#include <QMutex>
#include <QTest>

#include <atomic>
#include <tuple>

namespace {

// The arguments of one completion call, whichever thread makes it.
template <class... Args> class Received {
public:
    // The closure keeps a pointer to this object, so a Received must live until the command has
    // answered. The arguments are stored before the atomic flag is set, so a thread that sees the
    // flag true also sees the finished tuple.
    std::function<void(Args...)> callback() {
        return [this](Args... args) {
            m_args = std::make_tuple(std::move(args)...);
            m_done = true;
        };
    }
    // Runs the event loop while it polls the flag, so a completion that is queued to this thread
    // can still arrive. It gives up after 10 seconds and returns false, and the tests then stop at
    // their QVERIFY.
    bool wait() const {
        return QTest::qWaitFor([this] { return m_done.load(); }, 10000);
    }
    // Reads the tuple without a lock, which is sound just after wait() has returned true. Before
    // that, another thread may still be writing the arguments.
    template <size_t I> const auto& get() const { return std::get<I>(m_args); }

private:
    // Guards m_args: it is set last by the writer and read first by the waiter.
    std::atomic<bool> m_done{false};
    std::tuple<Args...> m_args;
};

// For these commands get<0>() is the value and get<1>() the error. Success with a value leaves the
// error empty, and failure leaves the value empty.
template <class T> using Result = Received<std::optional<T>, OptionalError>;

// Builds the header the tests expect in the request log: text filled up with zero bytes to 20.
// "1101,0" is 6 bytes long and gains 14 zeros; a text longer than 20 would come back uncut.
QByteArray field(const QByteArray& text) {
    return text.leftJustified(20, '\0');
}

// "name,security,signal" for comparing parsed lists.
QStringList describe(const QList<RouterModel>& routers) {
    QStringList lines;
    for (const RouterModel& router : routers)
        lines << QStringLiteral("%1,%2,%3")
                     .arg(router.routerSSID())
                     .arg(router.encryptionen())
                     .arg(router.signalPower());
    return lines;
}

QStringList savedRouters() {
    QStringList names;
    for (const QVariantMap& record : SavedNetworks::getRouterList())
        names << record.value(QString::fromLatin1(SavedNetworks::kSaveRouterSSIDKey)).toString() +
                     (record.value(QString::fromLatin1(SavedNetworks::kSaveRouterSaveKey)).toBool()
                          ? QStringLiteral("+")
                          : QStringLiteral("-"));
    return names;
}

} // namespace

// One simulated box serves the whole class: it is started once and put back to its starting state
// before each test function and data row. The commands under test are shared singletons, so a test
// waits for one answer before it sends the next request.
class TestBoxCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void parseList_data();
    void parseList();
    void listFromTheBox();
    void listErrorPassesOn();
    void joinContent_data();
    void joinContent();
    void joinSendsUtf8AndKeepsThePasswordPrivate();
    void joinStoresNothing();
    void leave();
    void status_data();
    void status();
    void statusAfterJoin();
    void versions();
    void firmwareFiles_data();
    void firmwareFiles();
    void firmwareUpload_data();
    void firmwareUpload();
    void firmwareMismatchIsAnError();

private:
    SimulatedBox m_box;
};

// The stores are isolated before anything can write a preference. If the box fails to start, Qt
// Test skips the test functions, since a failure here ends the run.
void TestBoxCommands::initTestCase() {
    isolateUserStores();
    QVERIFY(m_box.start());
}

void TestBoxCommands::init() {
    m_box.reset();
    ZUNODefaults::setAndSyncObject(QVariant(),
                                   QString::fromLatin1(SavedNetworks::kAddNewRouterKey));
    ZUNODefaults::setAndSyncObject(QVariant(),
                                   QString::fromLatin1(ZUNODefaults::kToRouterNeedOpenKey));
}

// The rows pin one rule: a line counts when it splits at commas into exactly three fields, and
// other lines are dropped without an error.
void TestBoxCommands::parseList_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("routers");

    QTest::newRow("two networks") << QByteArray("HomeNet,3,-45\nOffice,0,-70")
                                  << QStringList{"HomeNet,3,-45", "Office,0,-70"};
    // A comma inside a network name yields a fourth field. Such a line is skipped as a whole and
    // not read with shifted fields.
    QTest::newRow("four fields skipped")
        << QByteArray("Cafe,Free,0,-60\nHomeNet,3,4\n") << QStringList{"HomeNet,3,4"};
    QTest::newRow("two fields and empty lines skipped")
        << QByteArray("\nHomeNet,3\n\nOffice,0,2\n\n") << QStringList{"Office,0,2"};
    // The literal is split after \x9f because a following "e" is a hex digit and would be read as
    // part of the escape.
    QTest::newRow("UTF-8 names") << QByteArray("Caf\xc3\xa9 Stra\xc3\x9f"
                                               "e,3,5\n\xe5\xae\xb6,1,2\n")
                                 << QStringList{"Café Straße,3,5", "家,1,2"};
    // The carriage return stays at the end of the last field, or is removed, without spoiling the
    // number before it.
    QTest::newRow("line feeds with carriage returns")
        << QByteArray("HomeNet,3,4\r\nOffice,0,2\r\n") << QStringList{"HomeNet,3,4", "Office,0,2"};
    // Numbers are read as far as they go: " 2x" gives 2 and "abc" gives 0. Values beyond the range
    // of a 32-bit int stop at its limits, so 99999999999 becomes 2147483647.
    QTest::newRow("lenient numbers") << QByteArray("A, 2x,abc\nB,99999999999,-99999999999")
                                     << QStringList{"A,2,0", "B,2147483647,-2147483648"};
    // Three fields are enough even when the first is empty, so a nameless network stays in the
    // list.
    QTest::newRow("empty name kept") << QByteArray(",0,1") << QStringList{",0,1"};
    QTest::newRow("empty body") << QByteArray() << QStringList{};
}

void TestBoxCommands::parseList() {
    QFETCH(QByteArray, body);
    QFETCH(QStringList, routers);
    QCOMPARE(describe(RouterListParse::parse(body)), routers);
}

void TestBoxCommands::listFromTheBox() {
    m_box.reset(u"nocamera"_qs);
    Result<QList<RouterModel>> received;
    GetAllRouterSocketClient::sharedClient().getAllRoutersCompletion(received.callback());
    QVERIFY(received.wait());
    QVERIFY(!received.get<1>());
    // The box's order; the name with a comma cannot be listed.
    QCOMPARE(describe(*received.get<0>()),
             (QStringList{"HomeNet,3,4", "Office,0,2", "Café Straße,3,5", "Studio 5G,2,3"}));
    // The request has a code and a content length of 0, padded to the full header size.
    QCOMPARE(m_box.box()->requestLog().at(0).header, field("1101,0"));
}

// An error reply must reach the caller with its code and text unchanged and without a list, so
// that a failed scan cannot be taken for "no networks".
void TestBoxCommands::listErrorPassesOn() {
    m_box.box()->addFault(u"1101"_qs, FaultPlan::Fault{FaultPlan::Kind::Error, u"Scanning"_qs});
    Result<QList<RouterModel>> received;
    GetAllRouterSocketClient::sharedClient().getAllRoutersCompletion(received.callback());
    QVERIFY(received.wait());
    QVERIFY(!received.get<0>());
    QCOMPARE(*received.get<1>(), (ZunoError{2002, u"Scanning"_qs}));
}

void TestBoxCommands::joinContent_data() {
    QTest::addColumn<QString>("ssid");
    QTest::addColumn<int>("security");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("secured") << "HomeNet" << 3 << "homenet-pass"
                             << QByteArray("HomeNet,3,homenet-pass");
    // Security 0 puts the word "none" in the password's place, so a password typed for an open
    // network does not go out.
    QTest::newRow("open: none, whatever the password")
        << "Office" << 0 << "ignored" << QByteArray("Office,0,none");
    // The security number is written as 32 bits without sign, so -1 becomes 4294967295, which is 2
    // to the power 32 less 1.
    QTest::newRow("security as unsigned") << "X" << -1 << "p" << QByteArray("X,4294967295,p");
    QTest::newRow("UTF-8") << "Café" << 3 << "grüße"
                           << QByteArray("Caf\xc3\xa9,3,gr\xc3\xbc\xc3\x9f"
                                         "e");
}

void TestBoxCommands::joinContent() {
    QFETCH(QString, ssid);
    QFETCH(int, security);
    QFETCH(QString, password);
    QFETCH(QByteArray, content);
    QCOMPARE(JoinRouterSocketClient::joinContent(ssid, security, password), content);
}

void TestBoxCommands::joinSendsUtf8AndKeepsThePasswordPrivate() {
    const QString secret = u"grüße,2024"_qs;
    QStringList announced;
    QMutex announcedMutex;
    const auto connection = connect(
        NotificationCenter::sharedInstance(),
        &NotificationCenter::ZUNOCameraReceiveSizeNotification, this,
        [&](const QVariantList& list) {
            QMutexLocker lock(&announcedMutex);
            for (const QVariant& item : list)
                announced << item.toString() << QString::fromUtf8(item.toByteArray());
        },
        Qt::DirectConnection);
    std::optional<LogCapture> log(std::in_place, u"zuno.link.info=true"_qs);

    // A wrong password first: its reply text is long enough to be announced.
    Result<QByteArray> wrong;
    JoinRouterSocketClient::sharedClient().joinNewRouterWithSSID(u"Café Straße"_qs, 3, u"grüße"_qs,
                                                                 wrong.callback());
    QVERIFY(wrong.wait());
    Result<QByteArray> right;
    JoinRouterSocketClient::sharedClient().joinNewRouterWithSSID(u"Café Straße"_qs, 3, secret,
                                                                 right.callback());
    QVERIFY(right.wait());
    const QStringList logLines = log->lines();
    log.reset();
    disconnect(connection);

    QCOMPARE(*wrong.get<1>(), (ZunoError{2002, u"Wrong password"_qs}));
    QVERIFY(!right.get<1>());
    QCOMPARE(*right.get<0>(), QByteArray("OK"));

    const QByteArray content = (u"Café Straße,3,"_qs + secret).toUtf8();
    const auto requests = m_box.box()->requestLog();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[1].content, content);
    // The length counts bytes, not characters.
    QCOMPARE(requests[1].header, field("1102," + QByteArray::number(content.size())));

    const QString sentLine = u"-=-sent:1102,%1,"_qs.arg(content.size());
    QVERIFY(logLines.contains(sentLine));
    for (const QString& line : logLines) {
        QVERIFY2(!line.contains(u"grüße"_qs), qPrintable(line));
        QVERIFY2(!line.contains(u"gr\u00c3\u00bc"_qs), qPrintable(line)); // as Latin-1 text
    }
    // A join request is never announced to listeners: it carries a secret.
    QMutexLocker announcedLock(&announcedMutex);
    QVERIFY2(announced.isEmpty(), qPrintable(announced.join(u'|')));
}

void TestBoxCommands::joinStoresNothing() {
    Result<QByteArray> received;
    JoinRouterSocketClient::sharedClient().joinNewRouterWithSSID(u"Office"_qs, 0, QString(),
                                                                 received.callback());
    QVERIFY(received.wait());
    QVERIFY(!received.get<1>());
    QCOMPARE(m_box.box()->requestLog().at(0).content, QByteArray("Office,0,none"));
    // Recording the network is the caller's business, after the answer.
    QVERIFY(SavedNetworks::getRouterList().isEmpty());
    QVERIFY(!ZUNODefaults::getRouterConnectOpen());
}

// Joins first so that there is a network to leave, then asks for the status to see that the box
// has really let go of it.
void TestBoxCommands::leave() {
    Result<QByteArray> joined;
    JoinRouterSocketClient::sharedClient().joinNewRouterWithSSID(u"Office"_qs, 0, QString(),
                                                                 joined.callback());
    QVERIFY(joined.wait());
    Result<QByteArray> left;
    RemoveRouterSocketClient::sharedClient().removeRouterCompletionBlock(left.callback());
    QVERIFY(left.wait());
    QVERIFY(!left.get<1>());
    QCOMPARE(*left.get<0>(), QByteArray("OK"));
    QCOMPARE(m_box.box()->requestLog().last().header, field("1103,0"));

    // The status completion has a single argument and no error, so the three outcomes lie in the
    // optional: a name, an empty string for no network, or nothing for an unreadable answer.
    Received<std::optional<QString>> status;
    RouterConnectSocketClient::sharedClient().getRouterConnectedCompletionBlock(status.callback());
    QVERIFY(status.wait());
    QCOMPARE(*status.get<0>(), QString());
}

void TestBoxCommands::status_data() {
    // Header text and body stand in one array with no separator. status() cuts them apart after
    // the third header field, which must therefore be a single digit.
    QTest::addColumn<QByteArray>("reply"); // header text and body
    QTest::addColumn<std::optional<QString>>("result");
    // The expected list after the answer. In the "joined" row HomeNet is confirmed and also moves
    // behind Office, from first place to last.
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<bool>("open");

    // Saved before each row: HomeNet and Studio unconfirmed, Office confirmed.
    QTest::newRow("joined") << QByteArray("2001,7,0HomeNet") << std::optional(u"HomeNet"_qs)
                            << QStringList{"Studio-", "Office+", "HomeNet+"} << true;
    // This name was not saved beforehand. It still counts as joined and sets the open mark, but
    // the list is neither extended nor changed.
    QTest::newRow("UTF-8 name") << QByteArray("2001,13,0Caf\xc3\xa9 Stra\xc3\x9f"
                                              "e")
                                << std::optional(u"Café Straße"_qs)
                                << QStringList{"HomeNet-", "Studio-", "Office+"} << true;
    // An empty body gives an empty string, not an absent value, and the unconfirmed networks stay.
    QTest::newRow("joined to none") << QByteArray("2001,0,0") << std::optional(QString())
                                    << QStringList{"HomeNet-", "Studio-", "Office+"} << false;
    // A box error cannot be told from "no network" by the caller: the text "busy" is dropped and
    // the result is an empty string.
    QTest::newRow("error reads as none") << QByteArray("2002,4,0busy") << std::optional(QString())
                                         << QStringList{"HomeNet-", "Studio-", "Office+"} << false;
    // The bytes FF FE are never valid UTF-8. The result is then absent, and HomeNet and Studio are
    // removed because they were never confirmed, while Office stays.
    QTest::newRow("not UTF-8: unconfirmed forgotten")
        << QByteArray("2001,2,0\xff\xfe") << std::optional<QString>() << QStringList{"Office+"}
        << false;
}

void TestBoxCommands::status() {
    QFETCH(QByteArray, reply);
    QFETCH(std::optional<QString>, result);
    QFETCH(QStringList, saved);
    QFETCH(bool, open);

    SavedNetworks::addNewRouter(u"HomeNet"_qs, 3, QString());
    SavedNetworks::addNewRouter(u"Studio"_qs, 2, QString());
    SavedNetworks::addNewRouter(u"Office"_qs, 0, QString());
    SavedNetworks::saveRouter(u"Office"_qs);
    const qsizetype headerEnd = reply.indexOf(',', reply.indexOf(',') + 1) + 2;
    m_box.box()->setRawReply(u"1104"_qs, WireFormat::encodeHeaderField(reply.left(headerEnd)) +
                                             reply.mid(headerEnd));

    Received<std::optional<QString>> received;
    RouterConnectSocketClient::sharedClient().getRouterConnectedCompletionBlock(
        received.callback());
    QVERIFY(received.wait());
    QCOMPARE(received.get<0>(), result);
    QCOMPARE(savedRouters(), saved);
    QCOMPARE(ZUNODefaults::getRouterConnectOpen(), open);
}

void TestBoxCommands::statusAfterJoin() {
    SavedNetworks::addNewRouter(u"Office"_qs, 0, QString());
    Result<QByteArray> joined;
    JoinRouterSocketClient::sharedClient().joinNewRouterWithSSID(u"Office"_qs, 0, QString(),
                                                                 joined.callback());
    QVERIFY(joined.wait());
    // The box is on the network once its few seconds of switching are over.
    m_box.box()->clock().advance(NetworkList::kSwitchDelayMs);
    Received<std::optional<QString>> status;
    RouterConnectSocketClient::sharedClient().getRouterConnectedCompletionBlock(status.callback());
    QVERIFY(status.wait());
    QCOMPARE(*status.get<0>(), u"Office"_qs);
    QCOMPARE(savedRouters(), QStringList{"Office+"});
    QVERIFY(ZUNODefaults::getRouterConnectOpen());
    QCOMPARE(m_box.box()->requestLog().last().header, field("1104,0"));
}

// Version and device version are set together on the box but asked for by two commands. Different
// values, 2.49 and 3, show that neither command returns the other's answer.
void TestBoxCommands::versions() {
    m_box.reset(u"nocamera"_qs);
    m_box.box()->setFirmware({u"2.49"_qs, u"3"_qs});
    Result<QString> version;
    FirmWareVersionSocketClient::sharedClient().firmwareVersion(version.callback());
    QVERIFY(version.wait());
    QCOMPARE(*version.get<0>(), u"2.49"_qs);
    Result<QString> device;
    DeviceVersionSocketClient::sharedClient().deviceVersion(device.callback());
    QVERIFY(device.wait());
    QCOMPARE(*device.get<0>(), u"3"_qs);
    const auto requests = m_box.box()->requestLog();
    QCOMPARE(requests.at(0).header, field("1018,0"));
    QCOMPARE(requests.at(1).header, field("1047,0"));
}

void TestBoxCommands::firmwareFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("standard") << "Firmware";
    QTest::newRow("AD") << "Firmware_AD";
}

// Checks the bundled files themselves, without the box: the MD5 file must match its image, or the
// uploads further down could not succeed.
void TestBoxCommands::firmwareFiles() {
    QFETCH(QString, name);
    const std::optional<QByteArray> image = FirmwareFile::load(name, u"bin"_qs);
    const std::optional<QByteArray> md5 = FirmwareFile::load(name, u"md5"_qs);
    QVERIFY(image && !image->isEmpty());
    QVERIFY(md5);
    // One md5sum line naming the image.
    QCOMPARE(*md5, QCryptographicHash::hash(*image, QCryptographicHash::Md5).toHex() + "  " +
                       name.toLatin1() + ".bin\n");
    // An unknown ending or an unknown name gives an absent value, which differs from a file that
    // is present but empty.
    QVERIFY(!FirmwareFile::load(name, u"zip"_qs));
    QVERIFY(!FirmwareFile::load(u"Firmware_XY"_qs, u"bin"_qs));
}

void TestBoxCommands::firmwareUpload_data() {
    QTest::addColumn<QString>("deviceVersion");
    QTest::addColumn<bool>("ad");
    QTest::newRow("standard") << "2" << false;
    QTest::newRow("AD") << "3" << true;
}

// An upload takes two steps in a fixed order: the MD5 file is sent and answered first, then the
// image. The AD row uses the AD pair of commands and files throughout.
void TestBoxCommands::firmwareUpload() {
    QFETCH(QString, deviceVersion);
    QFETCH(bool, ad);
    // Starts below the uploaded version, so that 2.600 at the end can only come from the upload.
    m_box.box()->setFirmware({u"2.51"_qs, deviceVersion});

    const QString name = ad ? u"Firmware_AD"_qs : u"Firmware"_qs;
    Result<QString> checked;
    Result<QString> uploaded;
    if (ad) {
        FirmwareADMD5CheckSocketClient::sharedClient().firmwareADMD5Check(checked.callback());
        QVERIFY(checked.wait());
        FirmwareADUpdateSocketClient::sharedClient().firmwareADUpdate(uploaded.callback());
    } else {
        FirmWareMD5CheckSocketClient::sharedClient().firmwareMD5Check(checked.callback());
        QVERIFY(checked.wait());
        FirmWareUpdateSocketClient::sharedClient().firmwareUpdate(uploaded.callback());
    }
    QVERIFY(uploaded.wait());
    QVERIFY(!checked.get<1>());
    QCOMPARE(*checked.get<0>(), u"OK"_qs);
    QVERIFY(!uploaded.get<1>());
    QCOMPARE(*uploaded.get<0>(), u"OK"_qs);
    QCOMPARE(m_box.box()->firmware().version, u"2.600"_qs);

    // Each file goes out whole and unchanged, its size in the header.
    const QByteArray md5 = *FirmwareFile::load(name, u"md5"_qs);
    const QByteArray image = *FirmwareFile::load(name, u"bin"_qs);
    const auto requests = m_box.box()->requestLog();
    // Two requests in total, so each file went out once and nothing was repeated.
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].header, field("1029," + QByteArray::number(md5.size())));
    QCOMPARE(requests[0].content, md5);
    QCOMPARE(requests[1].header, field("1019," + QByteArray::number(image.size())));
    QCOMPARE(requests[1].content, image);

    // The box may take minutes to answer a firmware command.
    const FirmwareFileSocketClient* commands[] = {&FirmWareMD5CheckSocketClient::sharedClient(),
                                                  &FirmWareUpdateSocketClient::sharedClient(),
                                                  &FirmwareADMD5CheckSocketClient::sharedClient(),
                                                  &FirmwareADUpdateSocketClient::sharedClient()};
    // 300000 ms are five minutes of silence. The limit is checked for the four commands in both
    // rows, whichever pair was used above.
    for (const FirmwareFileSocketClient* command : commands)
        QCOMPARE(command->silenceTimeoutMs(), 300000);
    QCOMPARE(FirmwareADUpdateSocketClient::sharedClient().fileContent(),
             *FirmwareFile::load(u"Firmware_AD"_qs, u"bin"_qs));
}

// The MD5 step succeeds by itself, because it has no image to compare with yet. The mismatch shows
// when the image arrives, and the box must then keep its old version.
void TestBoxCommands::firmwareMismatchIsAnError() {
    // An AD box checks the AD MD5 file, then is sent the standard image.
    m_box.box()->setFirmware({u"2.51"_qs, u"3"_qs});
    Result<QString> checked;
    FirmwareADMD5CheckSocketClient::sharedClient().firmwareADMD5Check(checked.callback());
    QVERIFY(checked.wait());
    QVERIFY(!checked.get<1>());
    Result<QString> uploaded;
    FirmWareUpdateSocketClient::sharedClient().firmwareUpdate(uploaded.callback());
    QVERIFY(uploaded.wait());
    QVERIFY(!uploaded.get<0>());
    QCOMPARE(*uploaded.get<1>(), (ZunoError{2002, u"MD5 mismatch"_qs}));
    QCOMPARE(m_box.box()->firmware().version, u"2.51"_qs);
}

// The guiless main creates a QCoreApplication, which supplies the event loop that wait() relies
// on. The moc output is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBoxCommands)
#include "tst_boxcommands.moc"

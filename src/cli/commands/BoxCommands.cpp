// networks, join, leave, network, firmware-version, device-version: the box's
// Wi-Fi and firmware.
#include "cli/CliCommand.h"
#include "core/NetworkInput.h"
#include "link/commands/DeviceVersionSocketClient.h"
#include "link/commands/FirmWareVersionSocketClient.h"
#include "link/commands/GetAllRouterSocketClient.h"
#include "link/commands/JoinRouterSocketClient.h"
#include "link/commands/RemoveRouterSocketClient.h"
#include "link/commands/RouterConnectSocketClient.h"
#include "link/table/CommandNumbers.h"

#include <QJsonArray>
#include <QStringDecoder>

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

// One line from stdin, without its line end; nothing when it is not UTF-8
// (a replacement character would be sent in place of what was typed). On a
// terminal the user is prompted on stderr and the typing is not echoed. The
// password never comes from the command line, where other users and the
// shell history see it.
std::optional<QString> readPassword() {
    // Decides whether the prompt and the echo switch take place at all. Piped or redirected input
    // is read as it comes, with nothing written to stderr.
    const bool terminal = isatty(STDIN_FILENO) == 1;
    termios saved{};
    if (terminal && tcgetattr(STDIN_FILENO, &saved) == 0) {
        std::fputs("Password: ", stderr);
        std::fflush(stderr);
        termios silent = saved;
        silent.c_lflag &= tcflag_t(~ECHO);
        // TCSAFLUSH also throws away input typed but not yet read, so the password is only what is
        // entered once the echo is off.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    QByteArray line;
    // Reads up to a newline or the end of input, so a piped password without a final newline is
    // accepted too. The variable is an int because EOF has to stay distinct from the byte 0xFF. An
    // empty line gives an empty password, not a missing one.
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar())
        line.append(char(c));
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputs("\n", stderr);
    }
    // Input with Windows line ends leaves a carriage return before the newline: "abc\r\n" arrives
    // here as "abc\r" and becomes "abc". Just one is removed.
    if (line.endsWith('\r'))
        line.chop(1);
    // Stateless: a sequence cut off at the end is an error too.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    // The decoder works lazily: the bytes are converted when its result is assigned to the
    // QString. hasError() therefore has to be asked after this line, since before it no error
    // could have been seen.
    QString text = decoder(line);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Commands that take no arguments.
class PlainBoxCommand : public CliCommand {
public:
    QString checkArguments(const QStringList& args) const override {
        // The two zeros are the smallest and largest count allowed. name() resolves to the derived
        // command, so this one body serves each command built on the class.
        return expectCount(args, 0, 0, name());
    }
};

class NetworksCommand : public PlainBoxCommand {
public:
    QString name() const override { return QStringLiteral("networks"); }
    QString usageLine() const override {
        return QStringLiteral("networks            the Wi-Fi networks the box sees");
    }
    void run(const CliContext& context, Done done) override {
        // The lambda only prints. done is handed to printOnMain beside it and is not called here,
        // unlike in NetworkCommand, which builds its completion by hand.
        GetAllRouterSocketClient::sharedClient().getAllRoutersCompletion(
            printOnMain<
                QList<RouterModel>>(context, done, [context](const QList<RouterModel>& routers) {
                QJsonArray list;
                QString text;
                for (const RouterModel& router : routers) {
                    // JSON carries the SSID as received, while the text line below passes it
                    // through CliOutput::shown, because a network's name is chosen by strangers
                    // and goes to a terminal.
                    list.append(QJsonObject{{QStringLiteral("ssid"), router.routerSSID()},
                                            {QStringLiteral("security"), router.encryptionen()},
                                            {QStringLiteral("signal"), router.signalPower()}});
                    text += QStringLiteral("%1\tsecurity %2\tsignal %3\n")
                                .arg(CliOutput::shown(router.routerSSID()))
                                .arg(router.encryptionen())
                                .arg(router.signalPower());
                }
                context.output.printResult(QJsonObject{{QStringLiteral("networks"), list}}, text);
            }));
    }
};

// Input is checked in two stages. checkArguments judges the name and the security type, which are
// on the command line; the password is known only once run has read it, so run can still end with
// a usage error.
class JoinCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("join"); }
    QString usageLine() const override {
        return QStringLiteral("join SSID SECURITY  join a network (0: open); the password is read "
                              "from stdin");
    }
    // The checks of the window's join sheets, before anything is read or sent.
    QString checkArguments(const QStringList& args) const override {
        // Has to come first: the checks below index args[0] and args[1] without looking at the
        // size again.
        if (QString error = expectCount(args, 2, 2, name()); !error.isEmpty())
            return error;
        // Tests whether the optional holds a value, not the value itself. Security 0, the open
        // network, is therefore accepted here, and only text that gives no type is refused.
        if (!NetworkInput::securityFromText(args[1]))
            return QStringLiteral("join: security %1 is not a security type (0 for an open "
                                  "network, else the number the networks command shows)")
                .arg(CliOutput::shown(args[1]));
        // A null pointer means the name is fine; otherwise the pointer is the problem's text,
        // which describe turns into the message.
        if (const char* problem = NetworkInput::nameProblem(args[0]))
            return QStringLiteral("join: %1").arg(NetworkInput::describe(problem));
        return {};
    }
    void run(const CliContext& context, Done done) override {
        const QString ssid = context.options.args[0];
        // Dereferenced without a test, so run relies on checkArguments having accepted these same
        // arguments.
        const int security = *NetworkInput::securityFromText(context.options.args[1]);
        // An open network gets an engaged but empty password and stdin is not touched, so nobody
        // is prompted for nothing. An empty optional can then mean one thing only: the input was
        // not UTF-8.
        const std::optional<QString> typed =
            security == 0 ? std::optional<QString>(QString()) : readPassword();
        // Ends the command with the same usage status as a bad argument, for faults that show only
        // after stdin is read. It captures this for usageLine(), which is fine because it is
        // called only while run is still executing.
        const auto refuse = [this, done](const QString& why) {
            CliOutput::printUsageError(QStringLiteral("join: %1").arg(why),
                                       QStringLiteral("usage: zuno-cli %1\n").arg(usageLine()));
            done(CliOutput::Usage);
        };
        if (!typed)
            return refuse(QStringLiteral("the password read from stdin is not valid UTF-8"));
        const QString password = *typed;
        // The security type is passed along because the check takes both. It runs before the join
        // request, so a refused password is never sent to the box.
        if (const char* problem = NetworkInput::passwordProblem(security, password))
            return refuse(NetworkInput::describe(problem));
        JoinRouterSocketClient::sharedClient().joinNewRouterWithSSID(
            ssid, security, password,
            printOnMain<QByteArray>(context, done, [context, ssid](const QByteArray& reply) {
                // Latin-1 maps each byte to one character, so this conversion cannot fail whatever
                // bytes the box replies with.
                const QString text = QString::fromLatin1(reply);
                // ssid was captured by value, since the reply may come after run has returned. The
                // two-argument arg fills both places in one pass, so a "%2" inside the SSID stays
                // as it is instead of being replaced by the reply.
                context.output.printResult(
                    QJsonObject{{QStringLiteral("ssid"), ssid}, {QStringLiteral("reply"), text}},
                    QStringLiteral("joined %1: %2").arg(ssid, text));
            }));
    }
};

class LeaveCommand : public PlainBoxCommand {
public:
    QString name() const override { return QStringLiteral("leave"); }
    QString usageLine() const override {
        return QStringLiteral("leave               leave the joined network");
    }
    void run(const CliContext& context, Done done) override {
        RemoveRouterSocketClient::sharedClient().removeRouterCompletionBlock(
            printOnMain<QByteArray>(context, done, [context](const QByteArray& reply) {
                const QString text = QString::fromLatin1(reply);
                context.output.printResult(QJsonObject{{QStringLiteral("reply"), text}}, text);
            }));
    }
};

// 1104 with its error. The shared command reads a failed exchange as "joined
// to none", which a script cannot tell from a box on no network.
class JoinedNetworkQuery : public BaseSocketClient {
public:
    using Done = std::function<void(std::optional<QString> ssid, OptionalError error)>;

    // The constructor is private, so this static is the only instance. It is created at the first
    // call and lives until the process ends.
    static JoinedNetworkQuery& sharedClient() {
        static JoinedNetworkQuery client;
        return client;
    }

    // Reports one of three outcomes through done: an error with no SSID when the exchange failed,
    // an SSID with no error, or neither when the reply's name could not be read as UTF-8. Callers
    // have to tell the first and the last apart by the error.
    void query(Done done) {
        startWith(QString::number(RequestCode::JoinedNetwork), std::monostate{},
                  [done = std::move(done)](std::optional<QByteArray> body, OptionalError error) {
                      // The error is tested first so that applyReply never sees a failed exchange,
                      // which would otherwise change the saved networks on a mere link failure.
                      if (error)
                          done(std::nullopt, error);
                      else // keeps the saved networks in step, as the application does
                          done(RouterConnectSocketClient::applyReply(body), std::nullopt);
                  });
    }

private:
    JoinedNetworkQuery() = default;
};

// Writes its completion out instead of using printOnMain, because a missing SSID without an error
// needs a message of its own.
class NetworkCommand : public PlainBoxCommand {
public:
    QString name() const override { return QStringLiteral("network"); }
    QString usageLine() const override {
        return QStringLiteral("network             the network the box has joined (empty: none)");
    }
    void run(const CliContext& context, Done done) override {
        JoinedNetworkQuery::sharedClient().query(
            [context, done](std::optional<QString> ssid, OptionalError error) {
                context.onMain([context, done, ssid, error] {
                    // The order of the tests matters: a failed exchange also comes with no SSID,
                    // so testing ssid first would blame the text encoding for a link error.
                    if (error) {
                        done(context.output.printLinkError(*error));
                    } else if (!ssid) {
                        done(context.output.printLocalError(
                            QStringLiteral("the box named its network in text that is not UTF-8")));
                    } else {
                        // An empty SSID is still an engaged optional. It prints "network: " with
                        // nothing after it and counts as success, so a box on no network is not an
                        // error.
                        context.output.printResult(QJsonObject{{QStringLiteral("network"), *ssid}},
                                                   QStringLiteral("network: %1").arg(*ssid));
                        done(CliOutput::Success);
                    }
                });
            });
    }
};

// A query whose answer is one text, printed as {key: text}.
class TextQueryCommand : public PlainBoxCommand {
public:
    using Start = std::function<void(Completion<QString>)>;
    // The caller supplies the client call as start, so a new one-text query needs only a new entry
    // in addBoxCommands and no class of its own.
    TextQueryCommand(QString name, QString usageLine, QString key, Start start)
        : m_name(std::move(name))
        , m_usageLine(std::move(usageLine))
        , m_key(std::move(key))
        , m_start(std::move(start)) {}

    QString name() const override { return m_name; }
    QString usageLine() const override { return m_usageLine; }
    void run(const CliContext& context, Done done) override {
        // The key is copied into the lambda, so the completion does not depend on this command
        // object when the answer arrives.
        m_start(printOnMain<QString>(context, done, [context, key = m_key](const QString& text) {
            context.output.printResult(QJsonObject{{key, text}}, text);
        }));
    }

private:
    QString m_name;
    QString m_usageLine;
    QString m_key;
    Start m_start;
};

} // namespace

void addBoxCommands(CliCommandList& list) {
    list.push_back(std::make_unique<NetworksCommand>());
    list.push_back(std::make_unique<JoinCommand>());
    list.push_back(std::make_unique<LeaveCommand>());
    list.push_back(std::make_unique<NetworkCommand>());
    // The lambda asks for the shared client only when the command is run. Filling the list
    // therefore creates no client and sends nothing.
    list.push_back(std::make_unique<TextQueryCommand>(
        QStringLiteral("firmware-version"),
        QStringLiteral("firmware-version    the box's firmware version"),
        QStringLiteral("firmwareVersion"), [](Completion<QString> done) {
            FirmWareVersionSocketClient::sharedClient().firmwareVersion(std::move(done));
        }));
    list.push_back(std::make_unique<TextQueryCommand>(
        QStringLiteral("device-version"),
        QStringLiteral("device-version      the box's device version (3: AD firmware)"),
        QStringLiteral("deviceVersion"), [](Completion<QString> done) {
            DeviceVersionSocketClient::sharedClient().deviceVersion(std::move(done));
        }));
}

// session: the tethered sessions of the window, read and changed from the
// command line.
#include "base/OptionWalker.h"
#include "cli/CliCommand.h"
#include "session/NameTemplate.h"
#include "session/SessionStore.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// The optionals tell an option left out from one given empty: without --caption the stored caption
// stays, while an empty --caption value replaces it with empty text.
struct SessionArguments {
    QString verb;
    QString name;
    std::optional<QString> folder;
    std::optional<QString> nameTemplate;
    std::optional<QString> creator;
    std::optional<QString> copyright;
    std::optional<QString> caption;
    std::optional<QString> keywords;
    QString error;

    bool changesAnything() const {
        return folder || nameTemplate || creator || copyright || caption || keywords;
    }

    // Called by checkArguments() for the error and again by run() for the values, so it must give
    // the same result for the same arguments and change nothing outside `parsed`.
    static SessionArguments parse(const QStringList& args) {
        SessionArguments parsed;
        QStringList words;
        OptionWalker walker;
        walker.words(&words);
        // Each option writes straight into a field of `parsed` through its pointer, so `parsed`
        // has to stay in place until walk() has returned. The empty string returned means the
        // value is accepted as it is.
        const auto option = [&walker](const char* name, std::optional<QString>* into) {
            walker.value(QString::fromLatin1(name), [into](const QString& value) {
                *into = value;
                return QString();
            });
            walker.once();
        };
        option("--folder", &parsed.folder);
        option("--name", &parsed.nameTemplate);
        option("--creator", &parsed.creator);
        option("--copyright", &parsed.copyright);
        option("--caption", &parsed.caption);
        option("--keywords", &parsed.keywords);
        parsed.error = walker.walk(args);
        if (!parsed.error.isEmpty())
            return parsed;
        // value() gives an empty string past the end of the list, so a bare "session" falls
        // through to the "needs show or set" message instead of reading out of range.
        parsed.verb = words.value(0);
        parsed.name = words.value(1);
        // The verb is checked first because the later messages quote it or depend on it. "session
        // show" has one word and "session set a b" three, and both fail the test for exactly two.
        // A "set" without options passes: it stores the session as it stands, or a new one with
        // default settings.
        if (parsed.verb != u"show" && parsed.verb != u"set")
            parsed.error = QStringLiteral("session needs show or set");
        else if (words.size() != 2 || parsed.name.isEmpty())
            parsed.error = QStringLiteral("session %1 needs one NAME").arg(parsed.verb);
        else if (parsed.verb == u"show" && parsed.changesAnything())
            parsed.error = QStringLiteral("session show takes only NAME");
        else if (parsed.nameTemplate) {
            // Parsed only to refuse a bad template early; the session keeps the text as it was
            // typed.
            const auto checked = NameTemplate::parse(*parsed.nameTemplate);
            if (!checked.ok())
                parsed.error = QStringLiteral("--name: %1").arg(checked.error);
        }
        return parsed;
    }
};

// The two forms differ: metadataIntoJpeg is only in the JSON, and the text joins the hook's
// arguments with spaces, so where one argument ends and the next begins can be told only from the
// JSON array.
void print(const CliOutput& output, const SessionSettings& s, qint64 counter) {
    const QJsonObject object{
        {QStringLiteral("name"), s.name},
        {QStringLiteral("folder"), s.folder},
        {QStringLiteral("template"), s.nameTemplate},
        {QStringLiteral("creator"), s.creator},
        {QStringLiteral("copyright"), s.copyright},
        {QStringLiteral("caption"), s.caption},
        {QStringLiteral("keywords"), QJsonArray::fromStringList(s.keywords)},
        {QStringLiteral("metadataIntoJpeg"), s.metadataIntoJpeg},
        {QStringLiteral("hook"), QJsonArray::fromStringList(s.hook)},
        {QStringLiteral("counter"), counter},
    };
    QStringList lines;
    const auto line = [&lines](const char* label, const QString& value) {
        lines << QStringLiteral("%1: %2").arg(QString::fromLatin1(label), CliOutput::shown(value));
    };
    line("name", s.name);
    line("folder", s.folder);
    line("template", s.nameTemplate);
    line("creator", s.creator);
    line("copyright", s.copyright);
    line("caption", s.caption);
    line("keywords", s.keywords.join(u','));
    line("hook", s.hook.join(u' '));
    line("counter", QString::number(counter));
    output.printResult(object, lines.join(u'\n'));
}

class SessionCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("session"); }
    QString usageLine() const override {
        return QStringLiteral(
            "session show|set NAME [--folder DIR] [--name TEMPLATE] [--creator TEXT]\n"
            "                    [--copyright TEXT] [--caption TEXT] [--keywords K1,K2,...]\n"
            "                    show a tethered session (the window's), or set what the\n"
            "                    options name: its folder, naming template and metadata\n"
            "                    (a new session is made)");
    }
    QString checkArguments(const QStringList& args) const override {
        return SessionArguments::parse(args).error;
    }
    void run(const CliContext& context, Done done) override {
        const SessionArguments parsed = SessionArguments::parse(context.options.args);
        SessionStore store;
        // Empty when the store has no session of that name: an error for show, a new session for
        // set.
        std::optional<SessionSettings> known = store.session(parsed.name);
        if (parsed.verb == u"show") {
            if (!known) {
                done(context.output.printLocalError(
                    QStringLiteral("no session named %1").arg(CliOutput::shown(parsed.name))));
                return;
            }
            print(context.output, *known, store.counter(parsed.name));
            done(CliOutput::Success);
            return;
        }
        // Starting from the stored settings keeps every field whose option was not given, along
        // with those that have no option here, such as the hook. An empty --folder clears the
        // folder.
        SessionSettings settings = known.value_or(SessionSettings{});
        settings.name = parsed.name;
        // The window reads it from anywhere: a folder as an absolute path.
        if (parsed.folder)
            settings.folder =
                parsed.folder->isEmpty() ? QString() : QFileInfo(*parsed.folder).absoluteFilePath();
        if (parsed.nameTemplate)
            settings.nameTemplate = *parsed.nameTemplate;
        if (parsed.creator)
            settings.creator = *parsed.creator;
        if (parsed.copyright)
            settings.copyright = *parsed.copyright;
        if (parsed.caption)
            settings.caption = *parsed.caption;
        // The new list replaces the old one rather than adding to it. "a, b,,c" gives a, b and c:
        // the split drops the empty part, trimming takes the space off " b", and a part of blanks
        // alone is skipped. An empty value leaves no keywords.
        if (parsed.keywords) {
            settings.keywords.clear();
            for (const QString& keyword : parsed.keywords->split(u',', Qt::SkipEmptyParts))
                if (!keyword.trimmed().isEmpty())
                    settings.keywords << keyword.trimmed();
        }
        // Nothing is printed before the save has succeeded, so the settings shown are the ones
        // stored.
        if (!store.save(settings)) {
            done(context.output.printLocalError(QStringLiteral("cannot store the session")));
            return;
        }
        print(context.output, settings, store.counter(parsed.name));
        done(CliOutput::Success);
    }
};

} // namespace

void addSessionCommands(CliCommandList& list) {
    list.push_back(std::make_unique<SessionCommand>());
}

// album: the card's listing as the album shows it, sorted, with the box's
// second reports of a picture hidden and marked.
#include "base/OptionWalker.h"
#include "base/ZUNODefaults.h"
#include "cli/CliCommand.h"
#include "library/AlbumFilter.h"
#include "library/AlbumListing.h"
#include "link/commands/GetCameraListSocketClient.h"

#include <QJsonArray>

namespace {

// The command's options, read the same way by checkArguments and run. `error` is empty when all of
// them fitted; the other fields count only then.
struct AlbumArguments {
    AlbumFilter filter = AlbumFilter::All;
    std::optional<bool> descend; // none: the preference
    QString error;

    static AlbumArguments parse(const QStringList& args) {
        AlbumArguments result;
        // The callbacks write into `result` while walk() runs. An empty text from one of them
        // accepts the value; any other text becomes the error.
        result.error =
            OptionWalker()
                .value(QStringLiteral("--type"),
                       [&result](const QString& value) {
                           if (AlbumTypes::filterFromName(value, &result.filter))
                               return QString();
                           return QStringLiteral("--type takes all, jpg, raw or video, not %1")
                               .arg(CliOutput::shown(value));
                       })
                .value(QStringLiteral("--order"),
                       [&result](const QString& value) {
                           if (value != u"ascend" && value != u"descend")
                               return QStringLiteral("--order takes ascend or descend, not %1")
                                   .arg(CliOutput::shown(value));
                           // Set only when --order was given, so run() can tell "ascend" from no
                           // choice at all.
                           result.descend = value == u"descend";
                           return QString();
                       })
                .unknown([](const QString& arg) {
                    return QStringLiteral("unknown argument %1").arg(CliOutput::shown(arg));
                })
                .walk(args);
        return result;
    }
};

// Fetches the card's listing over the link, then sorts, filters and prints it on the main thread.
// It keeps no state between calls.
class AlbumCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("album"); }
    QString usageLine() const override {
        return QStringLiteral("album [--type all|jpg|raw|video] [--order ascend|descend]\n"
                              "                    the album's listing: sorted, one entry a line, "
                              "hidden duplicates marked");
    }
    QString checkArguments(const QStringList& args) const override {
        return AlbumArguments::parse(args).error;
    }
    void run(const CliContext& context, Done done) override {
        // These are the arguments CliOptions::parse has already had checked, so the error is not
        // looked at again.
        const AlbumArguments parsed = AlbumArguments::parse(context.options.args);
        // The command line wins over the preference. With `--order ascend` this is false whatever
        // the preference says.
        const bool descend = parsed.descend.value_or(ZUNODefaults::descend() != 0);
        // printOnMain deals with a link error and calls `done`, so the function given here handles
        // only a listing. When the reply held none, it gets an empty list.
        GetCameraListSocketClient::sharedClient().getCameraList(printOnMain<QStringList>(
            context, done, [context, parsed, descend](const QStringList& lines) {
                print(context.output, AlbumListing::build(lines, descend), parsed.filter);
            }));
    }

private:
    // Each entry on its line; the lines hidden as its duplicates follow it,
    // marked. Every line is shown escaped whole.
    static void print(const CliOutput& output, const AlbumListing& listing, AlbumFilter filter) {
        QStringList text;
        QJsonArray entries;
        // Text and JSON are built in one pass, so they hold the same entries in the same order. An
        // entry with two duplicates gives three text lines but one JSON object.
        for (const QString& entry : listing.filtered(filter)) {
            const QStringList duplicates = listing.duplicatesOf(entry);
            // Escaped here in Line mode so that a line end inside an entry cannot pass for a new
            // entry. printResult escapes the joined text again, in Layout mode, which keeps the
            // line ends from join() and leaves these escapes unchanged, as they are plain
            // characters by then.
            text << CliOutput::shown(entry);
            for (const QString& duplicate : duplicates)
                text << CliOutput::shown(duplicate) + QStringLiteral("  [hidden duplicate]");
            // JSON gets the entry as received, because jsonText does its own escaping.
            // `duplicates` is present even when empty, so a script need not test for the key.
            entries.append(QJsonObject{
                {QStringLiteral("entry"), entry},
                {QStringLiteral("duplicates"), QJsonArray::fromStringList(duplicates)}});
        }
        // With nothing to list, the text form prints nothing, while JSON still gives the type and
        // an empty `entries` array.
        output.printResult(QJsonObject{{QStringLiteral("type"), AlbumTypes::filterName(filter)},
                                       {QStringLiteral("entries"), entries}},
                           text.join(u'\n'));
    }
};

} // namespace

// The list takes ownership, and the place of this call in cliCommands() decides where album stands
// in the usage text.
void addAlbumCommands(CliCommandList& list) {
    list.push_back(std::make_unique<AlbumCommand>());
}

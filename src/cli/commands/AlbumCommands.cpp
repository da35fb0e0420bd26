// album: the card's listing as the album shows it, sorted, with the box's
// second reports of a picture hidden and marked.
#include "base/ZUNODefaults.h"
#include "cli/CliCommand.h"
#include "library/AlbumFilter.h"
#include "library/AlbumListing.h"
#include "link/commands/GetCameraListSocketClient.h"

#include <QJsonArray>

namespace {

// The parsed options, or an error text. The other fields count only while `error` is empty.
struct AlbumArguments {
    AlbumFilter filter = AlbumFilter::All;
    std::optional<bool> descend; // none: the preference
    QString error;

    // Reads the options in pairs and stops at the first mistake. A repeated option overrides the
    // earlier one: --type raw --type jpg lists jpg.
    static AlbumArguments parse(const QStringList& args) {
        AlbumArguments result;
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QString& arg = args[i];
            const bool hasValue = i + 1 < args.size();
            if (arg == u"--type" || arg == u"--order") {
                if (!hasValue) {
                    result.error = QStringLiteral("%1 needs a value").arg(arg);
                    return result;
                }
                // Steps onto the value, and the loop's own ++i then moves to the next option. The
                // hasValue test above keeps the index in range.
                const QString value = args[++i];
                // filterFromName() both checks the name and stores the filter. The test on `arg`
                // comes first, so an --order value never reaches it.
                if (arg == u"--type" && !AlbumTypes::filterFromName(value, &result.filter)) {
                    result.error = QStringLiteral("--type takes all, jpg, raw or video, not %1")
                                       .arg(CliOutput::shown(value));
                    return result;
                }
                if (arg == u"--order") {
                    if (value != u"ascend" && value != u"descend") {
                        result.error = QStringLiteral("--order takes ascend or descend, not %1")
                                           .arg(CliOutput::shown(value));
                        return result;
                    }
                    result.descend = value == u"descend";
                }
            } else {
                result.error = QStringLiteral("unknown argument %1").arg(CliOutput::shown(arg));
                return result;
            }
        }
        return result;
    }
};

// Fetches the card's lines from the box, lets AlbumListing sort them and pair the duplicates, then
// prints the entries that match the filter.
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
    // Parses again without looking at the error, so the arguments must have passed
    // checkArguments() before.
    void run(const CliContext& context, Done done) override {
        const AlbumArguments parsed = AlbumArguments::parse(context.options.args);
        // --order wins over the stored preference, where any nonzero value means descending.
        const bool descend = parsed.descend.value_or(ZUNODefaults::descend() != 0);
        // The listing is built from all the lines and filtered afterwards, in print().
        GetCameraListSocketClient::sharedClient().getCameraList(printOnMain<QStringList>(
            context, done, [context, parsed, descend](const QStringList& lines) {
                print(context.output, AlbumListing::build(lines, descend), parsed.filter);
            }));
    }

private:
    // Each entry on its line; the lines hidden as its duplicates follow it,
    // marked. Every line is shown escaped whole.
    static void print(const CliOutput& output, const AlbumListing& listing, AlbumFilter filter) {
        // Text and JSON are built in one pass. The text escapes each line, while the JSON keeps
        // the names raw and nests the duplicates under their entry. With no matching entry the
        // text form prints nothing and the JSON form still prints an object with an empty list.
        QStringList text;
        QJsonArray entries;
        for (const QString& entry : listing.filtered(filter)) {
            const QStringList duplicates = listing.duplicatesOf(entry);
            text << CliOutput::shown(entry);
            for (const QString& duplicate : duplicates)
                text << CliOutput::shown(duplicate) + QStringLiteral("  [hidden duplicate]");
            entries.append(QJsonObject{
                {QStringLiteral("entry"), entry},
                {QStringLiteral("duplicates"), QJsonArray::fromStringList(duplicates)}});
        }
        output.printResult(QJsonObject{{QStringLiteral("type"), AlbumTypes::filterName(filter)},
                                       {QStringLiteral("entries"), entries}},
                           text.join(u'\n'));
    }
};

} // namespace

void addAlbumCommands(CliCommandList& list) {
    list.push_back(std::make_unique<AlbumCommand>());
}

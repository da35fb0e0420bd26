// exif: the shooting data of a picture file on this computer.
#include "cli/CliCommand.h"
#include "library/ExifPageValues.h"
#include "library/ExifReader.h"
#include "library/ExifSummary.h"

#include <QFileInfo>
#include <QJsonObject>

namespace {

// Two views of one file are printed, a summary and a page of values. Either may be missing; only
// the lack of both is an error.
class ExifCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("exif"); }
    QString usageLine() const override {
        return QStringLiteral("exif FILE           print a picture's EXIF summary and values");
    }
    QString checkArguments(const QStringList& args) const override {
        return expectCount(args, 1, 1, name());
    }
    void run(const CliContext& context, Done done) override {
        const QString path = context.options.args.value(0);
        // isFile() is false for a folder as well as for a missing path, so both get this message.
        if (!QFileInfo(path).isFile()) {
            done(context.output.printLocalError(QStringLiteral("No such file: %1").arg(path)));
            return;
        }
        const ImageProperties properties = ExifReader::readFile(path);
        // The EXIF block is optional, so it is dereferenced only after the test; without it there
        // is no summary.
        const auto summary = properties.exif
                                 ? std::optional(ExifSummary::summaryOf(*properties.exif))
                                 : std::nullopt;
        const auto page = ExifPageValues::fromProperties(properties);
        if (!summary && !page) {
            done(context.output.printLocalError(QStringLiteral("No EXIF data in %1").arg(path)));
            return;
        }
        print(context.output, summary, page);
        done(CliOutput::Success);
    }

private:
    static void print(const CliOutput& output, const std::optional<QString>& summary,
                      const std::optional<ExifPageValues>& page) {
        // Object and text are filled side by side, so a part that is missing is left out of both.
        QJsonObject object;
        QString text;
        if (summary) {
            object.insert(QStringLiteral("summary"), *summary);
            text += QStringLiteral("Summary:\n") + *summary + QStringLiteral("\n\n");
        }
        if (page) {
            // Holds pointers into `page`, which outlives the array. The labels double as JSON
            // keys, so rewording one changes the JSON output too. The text follows the order given
            // here, whereas QJsonObject sorts its keys.
            const std::pair<const char*, const std::optional<QString>*> labels[] = {
                {"Camera", &page->device},
                {"Exif Date", &page->date},
                {"Aperture", &page->aperture},
                {"Exposure Time", &page->exposureTime},
                {"Exposure Comp.", &page->exposureComp},
                {"Flash", &page->flash},
                {"Focal Length", &page->focalLength},
                {"ISO", &page->iso},
            };
            QJsonObject values;
            for (const auto& [label, value] : labels) {
                const QString key = QString::fromLatin1(label);
                // A value the picture lacks keeps its key: it becomes null in the JSON and an
                // empty text after the label, as in "Flash: ".
                values.insert(key, value->has_value() ? QJsonValue(**value) : QJsonValue());
                text += QStringLiteral("%1: %2\n").arg(key, value->value_or(QString()));
            }
            object.insert(QStringLiteral("page"), values);
            object.insert(QStringLiteral("tiff"), page->exifText);
            text += QStringLiteral("\nTIFF:\n") + page->exifText;
        }
        output.printResult(object, text);
    }
};

} // namespace

// The class is local to this file, so this is how other code gets the command; the list owns it.
void addStorageCommands(CliCommandList& list) {
    list.push_back(std::make_unique<ExifCommand>());
}

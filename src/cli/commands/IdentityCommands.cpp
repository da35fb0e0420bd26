// detect, summary, mode, get, set: the camera's identity and its properties.
#include "base/ZUNODefaults.h"
#include "cli/CliCommand.h"
#include "core/CameraIdentifier.h"
#include "link/commands/CameraSummarySocketClient.h"
#include "link/commands/GetCameraModeSocketClient.h"
#include "link/commands/GetCameraPropertySocketClient.h"
#include "link/commands/SetCameraPropertySocketClient.h"

#include <QJsonArray>

namespace {

// Runs five commands that each make one request through a link client and print the answer as a
// JSON object or as plain text. checkArguments vets the count and the numbers first, and run
// converts the arguments without testing them again, so the order matters. Answers come back
// through a callback that is passed on to the main thread, by onMain in DetectCommand and by
// printOnMain in the others. The commands hold no state of their own; what a callback needs is
// captured by value. Reading the mode and reading or setting a property ask for a camera through
// needsCamera, while detecting and the summary leave that at its default.
class DetectCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("detect"); }
    QString usageLine() const override {
        return QStringLiteral("detect              identify the camera behind the box");
    }
    QString checkArguments(const QStringList& args) const override {
        return expectCount(args, 0, 0, name());
    }
    void run(const CliContext& context, Done done) override {
        CameraIdentifier::identify(0, [context, done](const CameraIdentifier::Result& result) {
            // `result` is only a reference inside the callback, so the inner lambda captures a
            // copy that stays valid if it runs after the callback has returned.
            context.onMain([context, done, result] {
                // On an error nothing of the result is printed. printLinkError supplies the exit
                // code, and the return keeps `done` from being called a second time.
                if (result.error) {
                    done(context.output.printLinkError(*result.error));
                    return;
                }
                print(context.output, result);
                done(CliOutput::Success);
            });
        });
    }

private:
    // Combines two sources: name, model, status and modeSettable come from `result`, but the
    // property and function status are read from ZUNODefaults at the moment of printing. Calling
    // this before the identification has ended could therefore show values that do not belong to
    // `result`.
    static void print(const CliOutput& output, const CameraIdentifier::Result& result) {
        const qint64 propertyStatus = ZUNODefaults::propertyStatus();
        const qint64 functionStatus = ZUNODefaults::functionStatus();
        const QJsonObject object{
            {QStringLiteral("status"), qint64(result.status)},
            {QStringLiteral("cameraName"), result.cameraName},
            {QStringLiteral("cameraModel"), result.cameraModel},
            {QStringLiteral("propertyStatus"), propertyStatus},
            {QStringLiteral("functionStatus"), functionStatus},
            {QStringLiteral("modeSettable"), result.modeSettable},
        };
        // Each arg call fills the lowest markers still open, so the order of the chain must follow
        // the numbering. The call with two strings fills %2 and %3 in one pass, which leaves %4
        // for propertyStatus.
        const QString text =
            QStringLiteral("status: %1\ncameraName: %2\ncameraModel: %3\npropertyStatus: %4\n"
                           "functionStatus: %5\nmodeSettable: %6\n")
                .arg(result.status)
                .arg(result.cameraName, result.cameraModel)
                .arg(propertyStatus)
                .arg(functionStatus)
                .arg(result.modeSettable ? QStringLiteral("true") : QStringLiteral("false"));
        output.printResult(object, text);
    }
};

class SummaryCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("summary"); }
    QString usageLine() const override {
        return QStringLiteral("summary             print the box's camera summary");
    }
    QString checkArguments(const QStringList& args) const override {
        return expectCount(args, 0, 0, name());
    }
    // The lambda given to printOnMain handles just the successful answer, and the same string
    // serves as the JSON value and as the text. `context` is captured by value because run returns
    // without waiting for the box.
    void run(const CliContext& context, Done done) override {
        CameraSummarySocketClient::sharedClient().cameraSummary(
            printOnMain<QString>(context, done, [context](const QString& summary) {
                context.output.printResult(QJsonObject{{QStringLiteral("summary"), summary}},
                                           summary);
            }));
    }
};

class ModeCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("mode"); }
    QString usageLine() const override {
        return QStringLiteral("mode                shooting program, shutter speed and drive mode");
    }
    QString checkArguments(const QStringList& args) const override {
        return expectCount(args, 0, 0, name());
    }
    bool needsCamera() const override { return true; }
    // One request brings all three values in a single ModelProperty, so they come from the same
    // answer. The keys in the JSON object and the labels in the text are kept the same.
    void run(const CliContext& context, Done done) override {
        GetCameraModeSocketClient::sharedClient().getCameraMode(
            printOnMain<ModelProperty>(context, done, [context](const ModelProperty& mode) {
                context.output.printResult(
                    QJsonObject{{QStringLiteral("expprogram"), mode.expprogram()},
                                {QStringLiteral("shutterspeed"), mode.shutterspeed()},
                                {QStringLiteral("drivemode"), mode.drivemode()}},
                    QStringLiteral("expprogram: %1\nshutterspeed: %2\ndrivemode: %3\n")
                        .arg(mode.expprogram(), mode.shutterspeed(), mode.drivemode()));
            }));
    }
};

class GetCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("get"); }
    QString usageLine() const override {
        return QStringLiteral(
            "get NUMBER          read a property by command number (4003 shutter speed, ...)");
    }
    QString checkArguments(const QStringList& args) const override {
        // The count has to be checked before args[0] is read below, since indexing an empty list
        // is not allowed.
        if (QString error = expectCount(args, 1, 1, name()); !error.isEmpty())
            return error;
        return isInteger(args[0]) ? QString() : QStringLiteral("%1 is not a number").arg(args[0]);
    }
    bool needsCamera() const override { return true; }
    void run(const CliContext& context, Done done) override {
        // toLong gives 0 for text that is no number and nothing here would notice, so this depends
        // on the isInteger test in checkArguments.
        GetCameraPropertySocketClient::sharedClient().cameraPropertyWithRequestCMD(
            context.options.args[0].toLong(),
            printOnMain<PropertyModel>(context, done, [context](const PropertyModel& property) {
                print(context.output, property);
            }));
    }

private:
    static void print(const CliOutput& output, const PropertyModel& property) {
        // All three values go in with one arg call, so a label that itself contains "%2" is
        // printed as it is and not replaced by the type.
        QString text = QStringLiteral("label: %1\ntype: %2\ncurrent: %3\nchoice:\n")
                           .arg(property.label(), property.type(), property.current());
        // Adds one indented line for each choice. For a property without choices the text ends
        // after "choice:" and the JSON array is empty.
        for (const QString& choice : property.choice())
            text += QStringLiteral("  %1\n").arg(choice);
        output.printResult(
            QJsonObject{{QStringLiteral("label"), property.label()},
                        {QStringLiteral("type"), property.type()},
                        {QStringLiteral("current"), property.current()},
                        {QStringLiteral("choice"), QJsonArray::fromStringList(property.choice())}},
            text);
    }
};

class SetCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("set"); }
    QString usageLine() const override {
        return QStringLiteral(
            "set NUMBER INDEX    set a property to the choice with the camera's INDEX");
    }
    // Checks only that both arguments are numbers. Whether the camera offers the index is not
    // looked up, so `set 4003 99` passes here.
    QString checkArguments(const QStringList& args) const override {
        if (QString error = expectCount(args, 2, 2, name()); !error.isEmpty())
            return error;
        // Stops at the first argument that is not a number: `set 4003 x` reports "x is not a
        // number".
        for (const QString& arg : args)
            if (!isInteger(arg))
                return QStringLiteral("%1 is not a number").arg(arg);
        return {};
    }
    bool needsCamera() const override { return true; }
    void run(const CliContext& context, Done done) override {
        // Both numbers are sent as typed, property first and index second. They have the same
        // type, so swapping them would compile without a warning.
        SetCameraPropertySocketClient::sharedClient().setCameraPropertyWithRequestCMD(
            context.options.args[0].toLong(), context.options.args[1].toLong(),
            printOnMain<QString>(context, done, [context](const QString& reply) {
                // The reply is printed as received and not interpreted; the property is not read
                // back to confirm the new value.
                context.output.printResult(QJsonObject{{QStringLiteral("reply"), reply}}, reply);
            }));
    }
};

} // namespace

// Adds one object of each class, owned by the list. A new command class in this file stays
// unreachable until it is added here.
void addIdentityCommands(CliCommandList& list) {
    list.push_back(std::make_unique<DetectCommand>());
    list.push_back(std::make_unique<SummaryCommand>());
    list.push_back(std::make_unique<ModeCommand>());
    list.push_back(std::make_unique<GetCommand>());
    list.push_back(std::make_unique<SetCommand>());
}

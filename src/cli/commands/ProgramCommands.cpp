// readouts, preset: the exposure readouts and the preset files.
#include "cli/CliCommand.h"
#include "programs/PropertyPanelModel.h"
#include "programs/ReadoutRefresh.h"
#include "storage/AtomicFile.h"

#include <QFileInfo>
#include <QJsonArray>
#include <functional>
#include <memory>

namespace {

class ReadoutsCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("readouts"); }
    QString usageLine() const override {
        return QStringLiteral(
            "readouts            shutter speed, aperture, ISO, compensation and battery texts");
    }
    QString checkArguments(const QStringList& args) const override {
        return expectCount(args, 0, 0, name());
    }
    bool needsCamera() const override { return true; }
    void run(const CliContext& context, Done done) override {
        // Owned by the main-thread object, so it ends with the run.
        auto* refresh = new ReadoutRefresh(context.mainThread);
        QObject::connect(
            refresh, &ReadoutRefresh::refreshEnded, refresh,
            [context, done, refresh](bool completed) {
                const ReadoutRefresh::Readouts& r = refresh->readouts();
                const OptionalError failure = refresh->failure();
                const QString text =
                    QStringLiteral("shutter speed: %1\naperture: %2\niso: %3\n"
                                   "exposure compensation: %4\nbattery: %5 (%6)\n")
                        .arg(CliOutput::shown(r.shutterSpeed), CliOutput::shown(r.aperture),
                             CliOutput::shown(r.iso), CliOutput::shown(r.exposureCompensation),
                             QString::number(r.batteryLevel), r.batteryPicture);
                QJsonObject object{{QStringLiteral("shutterSpeed"), r.shutterSpeed},
                                   {QStringLiteral("aperture"), r.aperture},
                                   {QStringLiteral("iso"), r.iso},
                                   {QStringLiteral("exposureCompensation"), r.exposureCompensation},
                                   {QStringLiteral("battery"), r.batteryLevel},
                                   {QStringLiteral("batteryPicture"), r.batteryPicture}};
                if (failure)
                    object.insert(QStringLiteral("error"), CliOutput::errorObject(*failure));
                context.output.printResult(object, text);
                refresh->disconnect();
                // N/A shown for a read that failed is no success: exit as the
                // link error (4 when the box refused).
                if (failure) {
                    context.output.printErrorLine(*failure);
                    return done(CliOutput::exitCodeFor(*failure));
                }
                done(completed ? CliOutput::Success : CliOutput::Failure);
            });
        refresh->refresh();
    }
};

// Loads every row as the panel does, then runs `then` with the loaded panel.
// The panel is owned by the main-thread object, so it ends with the run.
void withLoadedPanel(const CliContext& context, std::function<void(PropertyPanelModel*)> then) {
    auto* panel = new PropertyPanelModel(context.mainThread);
    // The handler has to know its own connection to undo it, but that handle exists only once
    // connect() has returned. The shared holder is captured first and filled afterwards.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(panel, &PropertyPanelModel::loadFinished, panel,
                             [context, panel, once, then] {
                                 // Without this, a later loadFinished of the same panel would run
                                 // `then` a second time.
                                 QObject::disconnect(*once);
                                 context.onMain([panel, then] { then(panel); });
                             });
    // Called last, when the handler is in place, so the end of the load cannot be missed.
    panel->reload();
}

class PresetCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("preset"); }
    QString usageLine() const override {
        return QStringLiteral("preset save|load FILE  write the camera's values to a preset, or "
                              "apply one (only what differs)");
    }
    QString checkArguments(const QStringList& args) const override {
        if (QString error = expectCount(args, 2, 2, name()); !error.isEmpty())
            return error;
        if (args[0] != QLatin1String("save") && args[0] != QLatin1String("load"))
            return QStringLiteral("preset takes save or load, not %1").arg(args[0]);
        return {};
    }
    bool needsCamera() const override { return true; }
    void run(const CliContext& context, Done done) override {
        const QString path = context.options.args[1];
        if (context.options.args[0] == QLatin1String("save")) {
            withLoadedPanel(context, [context, done, path](auto panel) {
                const StorageResult<QString> saved = panel->savePreset(path);
                if (!saved.ok()) {
                    const QString text =
                        QStringLiteral("cannot save %1: %2").arg(path, saved.error->description);
                    // A value the camera did not give exits as its link error.
                    if (const OptionalError& link = saved.error->transfer)
                        done(context.output.printError(ZunoError{link->code, text},
                                                       CliOutput::exitCodeFor(*link)));
                    else
                        done(context.output.printLocalError(text));
                    return;
                }
                const QString fields = QString::fromUtf8(panel->presetData());
                context.output.printResult(QJsonObject{{QStringLiteral("file"), *saved.value},
                                                       {QStringLiteral("preset"), fields}},
                                           QStringLiteral("%1: %2").arg(*saved.value, fields));
                done(CliOutput::Success);
            });
            return;
        }
        // Read the file first: a file that cannot be used sends nothing.
        const StorageResult<QByteArray> data = AtomicFile::read(path);
        if (!data.ok()) {
            done(context.output.printLocalError(
                QStringLiteral("cannot read %1: %2").arg(path, data.error->description)));
            return;
        }
        const QByteArray bytes = *data.value;
        withLoadedPanel(context, [context, done, path, bytes](auto panel) {
            const PresetFormat::Parsed preset = panel->readPreset(bytes);
            if (!preset.ok()) {
                done(context.output.printLocalError(
                    QStringLiteral("%1: %2").arg(path, preset.problem)));
                return;
            }
            auto once = std::make_shared<QMetaObject::Connection>();
            *once = QObject::connect(
                panel, &PropertyPanelModel::presetApplied, panel,
                [context, done, panel, once](const QList<int>& sent, const QList<int>& refused) {
                    QObject::disconnect(*once);
                    QJsonArray sentRows;
                    QStringList sentNames;
                    for (int row : sent) {
                        sentRows.append(panel->definition(row).label);
                        sentNames << panel->definition(row).label;
                    }
                    QJsonArray refusedRows;
                    QStringList refusedNames;
                    for (int row : refused) {
                        refusedRows.append(panel->definition(row).label);
                        refusedNames << panel->definition(row).label;
                    }
                    QString text =
                        QStringLiteral("sent: %1\n")
                            .arg(sentNames.isEmpty() ? QStringLiteral("nothing (no value differs)")
                                                     : sentNames.join(QStringLiteral(", ")));
                    if (!refusedNames.isEmpty())
                        text += QStringLiteral("refused: %1\n")
                                    .arg(refusedNames.join(QStringLiteral(", ")));
                    context.output.printResult(
                        QJsonObject{{QStringLiteral("sent"), sentRows},
                                    {QStringLiteral("refused"), refusedRows}},
                        text);
                    done(refused.isEmpty() ? CliOutput::Success : CliOutput::Failure);
                });
            panel->applyPreset(preset);
        });
    }
};

} // namespace

// Both classes are local to this file, so other code gets them through this function; the list
// owns the objects.
void addProgramCommands(CliCommandList& list) {
    list.push_back(std::make_unique<ReadoutsCommand>());
    list.push_back(std::make_unique<PresetCommand>());
}

// bracket: the exposure-bracketing program.
#include "base/OptionWalker.h"
#include "base/ZUNOGlobal.h"
#include "cli/CliCommand.h"
#include "cli/commands/CardFiles.h"
#include "cli/commands/ProgramRun.h"
#include "cli/commands/ShotFiles.h"
#include "link/commands/GetCameraModeSocketClient.h"
#include "programs/BracketingProgram.h"

#include <QJsonArray>

#include <memory>

namespace {

// Shared by usageLine and by BracketRun::usageError. It ends without a newline, which usageError
// adds itself. The numbers named here, such as the default of 60 seconds, have to follow the code
// when that changes.
const QString kUsage = QStringLiteral(
    "bracket aperture|shutter|iso|exposure --step STEP --shots N [--start VALUE]\n"
    "        [--download DIR [--wait S]]\n"
    "                    exposure bracketing: N shots (odd) stepping the property by\n"
    "                    STEP (1/3, 2/3, 1, 1 1/3, ..., 1/2, 1 1/2, ..., 3) around\n"
    "                    VALUE (default: the camera's current value), then the start\n"
    "                    value set back; --download saves each shot's files into DIR,\n"
    "                    waiting up to S seconds (default 60) for each to reach the card;\n"
    "                    Ctrl+C (or SIGTERM, SIGHUP, SIGQUIT) stops after the shot\n"
    "                    under way");

// Turns the command-line word into the name the bracketing program uses. An unknown word gives an
// empty string, which parse takes as the sign to refuse it.
QString propertyFor(const QString& word) {
    if (word == u"aperture")
        return BracketingRules::kAperture;
    if (word == u"shutter")
        return BracketingRules::kShutter;
    if (word == u"iso")
        return BracketingRules::kIso;
    if (word == u"exposure")
        return BracketingRules::kExposure;
    return {};
}

// Every step text any granularity offers, without the "±".
QStringList stepTexts() {
    // The labels begin with "±", so mid(1) turns "±1/3" into "1/3". A text offered by more than
    // one granularity is kept once, at its first place, which is also the order the --step error
    // message lists them in.
    QStringList texts;
    for (auto g : {BracketingRules::Granularity::Thirds, BracketingRules::Granularity::Halves,
                   BracketingRules::Granularity::Whole})
        for (const QString& label : BracketingRules::stepLabels(g))
            if (!texts.contains(label.mid(1)))
                texts << label.mid(1);
    return texts;
}

// The choices as typed, checked as far as possible without a camera. The other fields are to be
// used only when error is empty, because parse returns early with some of them unset.
struct BracketArguments {
    QString property;
    QString step;
    int shots = 0;
    // Empty when --start was not given, in which case configure leaves the program's own selected
    // start in place.
    std::optional<QString> start;
    QString download;
    int waitSeconds = ShotFiles::kDefaultWaitSeconds;
    // Needed because waitSeconds already holds the default, so its value alone cannot tell whether
    // --wait was typed.
    bool haveWait = false;
    QString error;

    static BracketArguments parse(const QStringList& args) {
        BracketArguments result;
        // The emptiness test has to stand first, as it keeps args[0] from being read in an empty
        // list.
        if (args.isEmpty() || propertyFor(args[0]).isEmpty()) {
            result.error = QStringLiteral("bracket takes aperture, shutter, iso or exposure");
            return result;
        }
        result.property = propertyFor(args[0]);
        bool haveShots = false;
        OptionWalker walker;
        walker
            .value(QStringLiteral("--step"),
                   [&](const QString& value) {
                       // Accepts a step that any granularity knows. Whether the camera's own value
                       // list allows it is not known yet, so configure checks the step again
                       // against the labels offered there.
                       if (!stepTexts().contains(value.trimmed()))
                           return QStringLiteral("--step must be one of %1, not \"%2\"")
                               .arg(stepTexts().join(QStringLiteral(", ")), value);
                       result.step = value.trimmed();
                       return QString();
                   })
            .value(QStringLiteral("--shots"),
                   [&](const QString& value) {
                       bool ok = false;
                       result.shots = value.toInt(&ok);
                       // Odd numbers from 1 up pass, so the start value can sit in the middle with
                       // equally many shots on each side. 3 and 5 are accepted, 4 fails the
                       // remainder test, -3 is below 1, and "abc" fails the conversion.
                       if (!ok || result.shots < 1 || result.shots % 2 == 0)
                           return QStringLiteral(
                                      "--shots must be an odd number (1, 3, 5, ...), not %1")
                               .arg(value);
                       haveShots = true;
                       return QString();
                   })
            .value(QStringLiteral("--start"), [&](const QString& value) {
                // Taken without a check, because the values to compare it with come from the
                // camera. configure does that once they are loaded.
                result.start = value.trimmed();
                return QString();
            });
        ShotFiles::addDownloadOptions(walker, &result.download, &result.waitSeconds,
                                      &result.haveWait);
        // Walking starts at index 1, past the property word. The callbacks write into result
        // through references and pointers, and each returns an empty string to accept its value.
        result.error = walker.walk(args, 1);
        if (!result.error.isEmpty())
            return result;
        // An empty step means --step was missing, since the callback stores a step only after
        // finding it in the list. These checks need the whole line to be read, so they cannot be
        // made inside the callbacks.
        if (result.step.isEmpty() || !haveShots)
            result.error = QStringLiteral("bracket needs --step STEP and --shots N");
        else if (result.haveWait && result.download.isEmpty())
            result.error = QStringLiteral("--wait goes with --download DIR");
        return result;
    }
};

// One series: the camera's shooting mode, the menus read as the panel reads
// them, the choices checked against them, the shots and the report.
class BracketRun : public std::enable_shared_from_this<BracketRun> {
public:
    static void start(const CliContext& context, const BracketArguments& arguments,
                      CliCommand::Done done) {
        // The private constructor is out of reach for make_shared, hence the plain new. readMode
        // is called from here and not from the constructor because shared_from_this works only
        // once a shared_ptr owns the object.
        auto run = std::shared_ptr<BracketRun>(new BracketRun(context, arguments, std::move(done)));
        run->readMode();
    }

private:
    BracketRun(const CliContext& context, const BracketArguments& arguments, CliCommand::Done done)
        : m_context(context)
        , m_arguments(arguments)
        , m_done(std::move(done)) {}

    // What may be bracketed depends on the shooting mode; no monitor runs here.
    void readMode() {
        // Nobody else keeps the run alive after start returns. Each pending callback therefore
        // holds this shared pointer, and dropping it from one would let the run be destroyed
        // before the reply comes.
        auto self = shared_from_this();
        GetCameraModeSocketClient::sharedClient().getCameraMode(
            [self](std::optional<ModelProperty> mode, OptionalError error) {
                self->m_context.onMain([self, mode, error] {
                    if (error) {
                        self->m_done(self->m_context.output.printLinkError(*error));
                        return;
                    }
                    const QString program = mode ? mode->expprogram() : QString();
                    // A reply without a usable mode leaves the shooting mode held by ZUNOGlobal as
                    // it was, and the run goes on with that one. load has to follow this step
                    // because the mode decides what can be bracketed.
                    if (!program.isEmpty() && program != ModelProperty::Unknown)
                        ZUNOGlobal::sharedInstance().setShootingMode(program);
                    self->load();
                });
            });
    }

    void load() {
        // Owned by the main-thread object: it ends with the process.
        m_program = new BracketingProgram(m_context.mainThread);
        auto self = shared_from_this();
        // The signals are connected before reload() is called, so one emitted while reload is
        // still running is not missed. The lambdas hold self, so the run lives at least as long as
        // these connections.
        QObject::connect(m_program, &BracketingProgram::loaded, m_program,
                         [self] { self->configure(); });
        QObject::connect(m_program, &BracketingProgram::shotStarted, m_program,
                         [self](int number, int planned, const QString& value, long index) {
                             self->shot(number, planned, value, index);
                         });
        QObject::connect(m_program, &ShootingProgram::ended, m_program,
                         [self](const ProgramEnd& end) { self->ended(end); });
        m_program->reload();
        // In such a mode there are no menus to choose from, so the run is ended here instead of
        // going on to configure.
        if (m_program->state() == BracketingProgram::State::WrongMode)
            finish(m_context.output.printLocalError(
                QStringLiteral("nothing can be bracketed in shooting mode %1")
                    .arg(CliOutput::shown(ZUNOGlobal::sharedInstance().shootingMode()))));
    }

    // Prints the message with the usage text and returns the exit code, so that a caller can
    // report and end in one expression, finish(usageError(...)).
    int usageError(const QString& message) {
        CliOutput::printUsageError(message, kUsage + u'\n');
        return CliOutput::Usage;
    }

    void configure() {
        // The choices are made once. Without this, another loaded signal would run through the
        // selections again and start the series a second time.
        QObject::disconnect(m_program, &BracketingProgram::loaded, m_program, nullptr);
        BracketingProgram& p = *m_program;
        const auto property = p.properties().indexOf(m_arguments.property);
        if (property < 0) {
            finish(m_context.output.printLocalError(
                QStringLiteral("%1 cannot be bracketed in shooting mode %2 (only %3)")
                    .arg(m_arguments.property,
                         CliOutput::shown(ZUNOGlobal::sharedInstance().shootingMode()),
                         p.properties().join(QStringLiteral(", ")))));
            return;
        }
        // The order property, start, step, shots has to be kept. Each list below is read from the
        // program only after the choice before it has been made, and the messages name those
        // earlier choices.
        p.selectProperty(int(property));
        if (p.startValues().isEmpty()) {
            finish(m_context.output.printLocalError(
                QStringLiteral("the camera gave no %1 values").arg(m_arguments.property)));
            return;
        }
        if (m_arguments.start) {
            // Trimmed copies in the same order, so an index found here is valid in startValues()
            // too. With the values " 100" and " 200", --start 200 is found at 1 and selectStart(1)
            // picks " 200".
            QStringList trimmed;
            for (const QString& value : p.startValues())
                trimmed << value.trimmed();
            const auto at = trimmed.indexOf(*m_arguments.start);
            if (at < 0) {
                finish(usageError(QStringLiteral("--start must be one of %1, not \"%2\"")
                                      .arg(trimmed.join(QStringLiteral(", ")),
                                           CliOutput::shown(*m_arguments.start))));
                return;
            }
            p.selectStart(int(at));
        } else if (const QString outside = p.startOutsideList();
                   !outside.isEmpty() && !m_context.output.json()) {
            // Only a note, so it carries an empty object and is left out in JSON mode. It names
            // the property by the word the user typed, args.value(0), and the run goes on
            // afterwards.
            m_context.output.printResult(
                {}, QStringLiteral("the camera's %1 %2 is not in the list: the series starts "
                                   "from its middle, %3")
                        .arg(m_context.options.args.value(0), CliOutput::shown(outside),
                             CliOutput::shown(p.startValues().value(p.selectedStart()).trimmed())));
        }
        // parse stored the step without its sign while the labels have it, so "1/3" has to become
        // "±1/3" again before it can be found.
        const auto step = p.stepLabels().indexOf(QStringLiteral("±") + m_arguments.step);
        if (step < 0) {
            QStringList offered;
            for (const QString& label : p.stepLabels())
                offered << label.mid(1);
            // Two cases share this exit. With no labels at all no other step would help, so the
            // message blames the camera's values; otherwise it lists the steps that can be typed
            // instead.
            finish(usageError(
                offered.isEmpty()
                    ? QStringLiteral("the camera's %1 values give no step")
                          .arg(m_arguments.property)
                    : QStringLiteral("--step %1 is not offered for %2; the camera's list allows "
                                     "%3")
                          .arg(m_arguments.step, m_arguments.property,
                               offered.join(QStringLiteral(", ")))));
            return;
        }
        p.selectStep(int(step));
        // The allowed counts are texts, so the number is compared as text: 5 looks for "5". A
        // count that parse accepted can still be absent here when the list has too few values
        // around the start.
        const auto shots = p.shotLabels().indexOf(QString::number(m_arguments.shots));
        if (shots < 0) {
            finish(usageError(
                QStringLiteral("--shots %1 does not fit around %2 with step %3: %4 allowed")
                    .arg(m_arguments.shots)
                    .arg(CliOutput::shown(p.startValues().value(p.selectedStart()).trimmed()),
                         m_arguments.step, p.shotLabels().join(QStringLiteral(", ")))));
            return;
        }
        p.selectShot(int(shots));
        auto self = shared_from_this();
        // Created only when a folder was given. Elsewhere a null m_files stands for a series
        // without downloads.
        if (!m_arguments.download.isEmpty())
            m_files = ShotFiles::create(m_context, m_arguments.download, m_arguments.waitSeconds);
        // Set up before start() so that a signal during the very first shot is already handled.
        // The flag lets report tell a stopped series from one that ended by itself.
        stopProgramOnInterrupt(m_context, m_program, [self] { self->m_interrupted = true; });
        p.start();
        if (!p.isRunning())
            finish(m_context.output.printLocalError(QStringLiteral("the series could not start")));
    }

    void shot(int number, int planned, const QString& value, long index) {
        // Told before the shot's requests are sent.
        if (number == 1 && m_files)
            m_files->setAside();
        // Entries are appended in shot order, so shot n sits at position n - 1, which saveShot
        // counts on. The cast to qint64 is needed because QJsonValue has no constructor for long,
        // and the choice between the others would be ambiguous.
        m_shots.append(QJsonObject{{QStringLiteral("shot"), number},
                                   {QStringLiteral("value"), value.trimmed()},
                                   {QStringLiteral("index"), qint64(index)}});
        // Text mode shows each shot as it happens. In JSON mode the same facts wait in m_shots and
        // come out as part of the single object report prints.
        if (!m_context.output.json())
            m_context.output.printResult({}, QStringLiteral("shot %1 of %2: %3 (entry %4)")
                                                 .arg(number)
                                                 .arg(planned)
                                                 .arg(CliOutput::shown(value.trimmed()))
                                                 .arg(index));
    }

    void ended(const ProgramEnd& end) {
        // The series is over, so there is no program left for the interrupt handler to stop. The
        // handler also held a reference to this run.
        m_context.onInterrupt({});
        // Kept in a member because the downloads finish later, and both saveShot and report read
        // it then.
        m_end = end;
        if (m_arguments.download.isEmpty() || end.done == 0) {
            report();
            return;
        }
        // After the series, so the downloads never delay a shot.
        saveShot();
    }

    // Handles one shot and calls itself from the completion for the next, so the shots are fetched
    // strictly one after another. It needs m_files and m_end set and at least one shot done, which
    // ended ensures.
    void saveShot() {
        auto self = shared_from_this();
        m_files->saveNext([self](const ShotFiles::Shot& shot) {
            self->m_saved << shot.saved;
            self->m_notSaved << shot.notSaved;
            if (shot.missing)
                self->m_missing << shot.number;
            // Only the first failure sets the exit code. If shot 2 fails with 4 and shot 3 with
            // another code, the command can still report 4, while the files of later shots go on
            // being fetched.
            if (shot.exitCode != CliOutput::Success && !self->m_downloadFailed) {
                self->m_downloadFailed = true;
                self->m_downloadExitCode = shot.exitCode;
            }
            // Shot numbers start at 1 and array positions at 0.
            const auto at = shot.number - 1;
            QJsonObject object = self->m_shots[at].toObject();
            object.insert(QStringLiteral("files"), QJsonArray::fromStringList(shot.entries));
            // toObject() gave a copy, so the object with its new "files" list has to be written
            // back into the array.
            self->m_shots[at] = object;
            // Counts against the shots really done, not those planned. If a series of 5 stopped
            // after 3, shots 1 and 2 each lead to another call and shot 3 leads to the report.
            if (shot.number < self->m_end->done)
                self->saveShot();
            else
                self->report();
        });
    }

    // Runs once the last download is over, or straight from ended when there is none. It builds
    // the text and the JSON object from the same data, then picks the exit code.
    void report() {
        // The shots whose files never came are taken into account in the end result, so the text,
        // the JSON and the exit code below all use this adjusted copy and not m_end.
        const ProgramEnd end =
            m_files ? m_files->endWithout(*m_end, m_missing, QStringLiteral("shot")) : *m_end;
        const BracketingProgram::Series& series = m_program->series();
        // The first text of the series is its start value. value(0) gives an empty string when the
        // list is empty, where indexing would not be allowed.
        const QString startValue = CliOutput::shown(series.texts.value(0).trimmed());
        const bool restored = !series.restoreError;
        QString text = programEndText(end, QStringLiteral("shots"),
                                      m_interrupted ? stoppedByNote() : QString());
        // Three endings in this order: not restored, restored and then replaced by the camera's
        // own value, or simply restored. The error is dereferenced only in the first branch, where
        // it is known to exist.
        text += !restored ? QStringLiteral("\nstart value %1 not restored: %2")
                                .arg(startValue, CliOutput::shown(series.restoreError->description))
                : series.ownPutBack
                    ? QStringLiteral(
                          "\nstart value %1 restored, then the camera's own value %2 put back")
                          .arg(startValue, CliOutput::shown(series.ownText))
                    : QStringLiteral("\nstart value %1 restored").arg(startValue);
        for (const QString& path : std::as_const(m_saved))
            text += QStringLiteral("\nsaved %1").arg(CliOutput::shown(path));
        for (const QString& entry : std::as_const(m_notSaved))
            text += QStringLiteral("\nnot saved %1").arg(CliOutput::shown(entry));
        // The total is built from both lists: 5 paths saved and 1 entry not saved read "5 of 6
        // files saved".
        if (m_downloadFailed)
            text += QStringLiteral("\ndownloads failed: %1 of %2 files saved")
                        .arg(m_saved.size())
                        .arg(m_saved.size() + m_notSaved.size());
        QJsonObject object = programEndObject(end);
        object.insert(QStringLiteral("property"), series.property);
        object.insert(QStringLiteral("shots"), m_shots);
        object.insert(QStringLiteral("startValue"), series.texts.value(0).trimmed());
        object.insert(QStringLiteral("restored"), restored);
        // These keys appear only when a download was asked for, so a script can tell an empty
        // list, nothing saved, from a series that was not meant to save anything.
        if (!m_arguments.download.isEmpty()) {
            object.insert(QStringLiteral("saved"), QJsonArray::fromStringList(m_saved));
            object.insert(QStringLiteral("notSaved"), QJsonArray::fromStringList(m_notSaved));
        }
        if (m_interrupted)
            object.insert(QStringLiteral("stoppedBy"), stoppedBy());
        m_context.output.printResult(object, text);
        // A series whose shots all went well still fails on a lost file, with
        // the download's own status (4: the box refused it).
        if (m_downloadFailed && !m_interrupted && end.kind == ProgramEnd::Kind::Completed &&
            end.done == end.planned && restored)
            return finish(m_downloadExitCode);
        // A signal during the last shot still ends a whole series early.
        finish(programExitCode(end, end.done == end.planned && restored && !m_downloadFailed &&
                                        !m_interrupted));
    }

    // The one way out of the run. The flag makes sure m_done is called at most once, even if two
    // paths both reach an ending, and the interrupt handler is cleared here as well for the runs
    // that end before ended is called.
    void finish(int exitCode) {
        if (m_finished)
            return;
        m_finished = true;
        m_context.onInterrupt({});
        m_done(exitCode);
    }

    CliContext m_context;
    BracketArguments m_arguments;
    CliCommand::Done m_done;
    BracketingProgram* m_program = nullptr;
    std::shared_ptr<ShotFiles> m_files;
    QList<int> m_missing;
    QJsonArray m_shots;
    QStringList m_saved;
    QStringList m_notSaved;
    int m_downloadExitCode = CliOutput::Success;
    // Empty until the ended signal arrives. saveShot and report dereference it without a test, so
    // neither may be called earlier.
    std::optional<ProgramEnd> m_end;
    bool m_interrupted = false;
    bool m_downloadFailed = false;
    bool m_finished = false;
};

class BracketCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("bracket"); }
    QString usageLine() const override { return kUsage; }
    QString checkArguments(const QStringList& args) const override {
        // Parsing depends on nothing but the arguments, so it can be done here for the error alone
        // and repeated in run.
        return BracketArguments::parse(args).error;
    }
    // The value lists and the set codes come from the camera's table.
    bool needsCamera() const override { return true; }
    void run(const CliContext& context, Done done) override {
        // The error field is not looked at again, so run needs arguments that checkArguments has
        // accepted.
        BracketRun::start(context, BracketArguments::parse(context.options.args), std::move(done));
    }
};

} // namespace

void addBracketCommands(CliCommandList& list) {
    list.push_back(std::make_unique<BracketCommand>());
}

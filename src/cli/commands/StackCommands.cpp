// stack: the focus-stacking program.
#include "base/OptionWalker.h"
#include "cli/CliCommand.h"
#include "cli/commands/CardFiles.h"
#include "cli/commands/ProgramRun.h"
#include "cli/commands/ShotFiles.h"
#include "programs/FocusStackingProgram.h"

#include <QJsonArray>

#include <memory>

namespace {

// The checked command line of one stack run. An empty `download` means that no files are fetched.
struct StackArguments {
    int shots = 0;
    int step = 0;
    QString download;
    int waitSeconds = ShotFiles::kDefaultWaitSeconds;
    bool haveWait = false;
    QString error;

    static StackArguments parse(const QStringList& args) {
        StackArguments result;
        bool haveShots = false;
        bool haveStep = false;
        OptionWalker walker;
        // The handlers refer to locals of this function, which is sound because they are run by
        // walk() below, before it returns.
        walker
            .value(QStringLiteral("--shots"),
                   [&](const QString& value) {
                       bool ok = false;
                       result.shots = value.toInt(&ok);
                       // toInt() leaves 0 in shots when the text is not a number, so `ok` is
                       // tested as well as the range.
                       if (!ok || result.shots < FocusStackingProgram::kMinShots ||
                           result.shots > FocusStackingProgram::kMaxShots)
                           return QStringLiteral("--shots must be %1 to %2, not %3")
                               .arg(FocusStackingProgram::kMinShots)
                               .arg(FocusStackingProgram::kMaxShots)
                               .arg(value);
                       haveShots = true;
                       return QString();
                   })
            .value(QStringLiteral("--step"), [&](const QString& value) {
                const std::optional<int> step = FocusStackingProgram::parseStep(value);
                if (!step)
                    return QStringLiteral("--step must be one of %1, not %2")
                        .arg(FocusStackingProgram::stepTexts().join(QStringLiteral(", ")), value);
                result.step = *step;
                haveStep = true;
                return QString();
            });
        ShotFiles::addDownloadOptions(walker, &result.download, &result.waitSeconds,
                                      &result.haveWait);
        // Errors in a single option are returned first; the checks on how the options go together
        // need all of them read.
        result.error = walker.walk(args);
        if (!result.error.isEmpty())
            return result;
        // The flags record that an option was given, so the test does not lean on the zeros the
        // fields start with. For the folder no flag is needed: an empty --download is already
        // refused, so an empty `download` means it was left out.
        if (!haveShots || !haveStep)
            result.error = QStringLiteral("stack needs --shots N and --step STEP");
        else if (result.haveWait && result.download.isEmpty())
            result.error = QStringLiteral("--wait goes with --download DIR");
        return result;
    }
};

// One series: the program, the downloads of its pictures (one picture's
// files after the other's) and the report at the end.
class StackRun : public std::enable_shared_from_this<StackRun> {
public:
    // The local pointer goes at the end of this call; the run lives on through the copies that
    // begin() puts into its connections and the interrupt handler.
    static void start(const CliContext& context, const StackArguments& arguments,
                      CliCommand::Done done) {
        auto run = std::shared_ptr<StackRun>(new StackRun(context, arguments, std::move(done)));
        run->begin();
    }

private:
    StackRun(const CliContext& context, const StackArguments& arguments, CliCommand::Done done)
        : m_context(context)
        , m_arguments(arguments)
        , m_done(std::move(done)) {}

    // Everything is connected before start(), so no signal is missed even if the program emits one
    // while starting.
    void begin() {
        // Owned by the main-thread object: it ends with the process.
        m_program = new FocusStackingProgram(Clock::system(), m_context.mainThread);
        auto self = shared_from_this();
        QObject::connect(m_program, &FocusStackingProgram::pictureTaken, m_program,
                         [self](int number, int planned) { self->taken(number, planned); });
        QObject::connect(m_program, &ShootingProgram::ended, m_program,
                         [self](const ProgramEnd& end) { self->ended(end); });
        if (!m_arguments.download.isEmpty()) {
            // m_files stays null without --download; taken() returns before using it and report()
            // tests it.
            m_files = ShotFiles::create(m_context, m_arguments.download, m_arguments.waitSeconds);
            // The first picture is asked for right after the program starts
            // shooting.
            QObject::connect(m_program, &FocusStackingProgram::stateChanged, m_program,
                             [self](FocusStackingProgram::State state) {
                                 if (state == FocusStackingProgram::State::Shooting)
                                     self->m_files->setAside();
                             });
        }
        // report() can run inside the stop request, so the flag must be set by then for the report
        // to name the signal.
        stopProgramOnInterrupt(m_context, m_program, [self] { self->m_interrupted = true; });
        m_program->start(m_arguments.shots, m_arguments.step);
    }

    // With JSON output the lines per picture are left out, and the single object from report() is
    // the result.
    void taken(int number, int planned) {
        if (!m_context.output.json())
            m_context.output.printResult(
                {}, QStringLiteral("picture %1 of %2 taken").arg(number).arg(planned));
        if (m_arguments.download.isEmpty())
            return;
        // Pictures can be taken faster than they are saved, so they wait here; a new download
        // starts only when none is running, as ShotFiles handles one shot at a time.
        m_queued << number;
        if (!m_downloading)
            downloadNext();
    }

    // Each finished download calls this again until the queue is empty. The report() at that point
    // does nothing while the series is still running, because m_end is not set yet.
    void downloadNext() {
        if (m_queued.isEmpty()) {
            m_downloading = false;
            report();
            return;
        }
        m_downloading = true;
        // The number itself is not passed on: the queue only counts the shots to fetch, and
        // ShotFiles hands out the pictures in the order they were announced.
        m_queued.removeFirst();
        auto self = shared_from_this();
        m_files->saveNext([self](const ShotFiles::Shot& shot) {
            // A picture that failed does not keep the others from being saved.
            if (shot.exitCode != CliOutput::Success && !self->m_downloadFailed) {
                // The first failure decides the status: codes 4 and then 1 leave 4.
                self->m_downloadFailed = true;
                self->m_downloadExitCode = shot.exitCode;
            }
            self->m_notSaved << shot.notSaved;
            // A missing picture comes with exit code Success, so it does not count as a failed
            // download. report() takes it off the pictures taken through endWithout() instead.
            if (shot.missing)
                self->m_missing << shot.number;
            const bool text = !self->m_context.output.json();
            for (const QString& path : shot.saved) {
                self->m_saved << path;
                if (text)
                    self->m_context.output.printResult({}, QStringLiteral("picture %1 saved: %2")
                                                               .arg(shot.number)
                                                               .arg(CliOutput::shown(path)));
            }
            if (text)
                for (const QString& entry : shot.notSaved)
                    self->m_context.output.printResult({},
                                                       QStringLiteral("picture %1 not saved: %2")
                                                           .arg(shot.number)
                                                           .arg(CliOutput::shown(entry)));
            // Kept last: `shot` refers to the object's own m_shot, which the next saveNext()
            // resets.
            self->downloadNext();
        });
    }

    void ended(const ProgramEnd& end) {
        // Given back as soon as shooting is over, so a signal during the remaining downloads no
        // longer sets m_interrupted or asks the program to stop.
        m_context.onInterrupt({});
        // Stored before any report() below, which does nothing without it.
        m_end = end;
        // A stopped or failed series does not wait for the files still to
        // come; a completed one saves them all first.
        if (end.kind != ProgramEnd::Kind::Completed)
            m_queued.clear();
        // A completed series with a download under way leaves the report to downloadNext(), when
        // the queue has run dry. With 3 pictures taken and the second still downloading, that is
        // after the third. A cancelled or failed series reports at once; the download still open
        // ends in downloadNext() later, where m_reported stops a second report.
        if (!m_downloading || end.kind != ProgramEnd::Kind::Completed)
            report();
    }

    void report() {
        // Reached from both ended() and downloadNext(), in either order. The two tests let through
        // one call, after the end is known, so m_done is called once.
        if (!m_end || m_reported)
            return;
        m_reported = true;
        // Missing pictures can turn a completed end into a failed one, so the text, the JSON and
        // the exit code below must use this copy, not m_end.
        const ProgramEnd end =
            m_files ? m_files->endWithout(*m_end, m_missing, QStringLiteral("picture")) : *m_end;
        // An error in ending live view does not change `ended`, but it is told in the JSON and
        // makes the exit code Failure.
        const bool liveViewEnded = !m_program->liveViewEndError().has_value();
        const QString text = programEndText(end, QStringLiteral("pictures"),
                                            m_interrupted ? stoppedByNote() : QString());
        QJsonObject object = programEndObject(end);
        object.insert(QStringLiteral("liveViewEnded"), liveViewEnded);
        if (m_interrupted)
            object.insert(QStringLiteral("stoppedBy"), stoppedBy());
        if (!m_arguments.download.isEmpty()) {
            object.insert(QStringLiteral("saved"), QJsonArray::fromStringList(m_saved));
            object.insert(QStringLiteral("notSaved"), QJsonArray::fromStringList(m_notSaved));
        }
        m_context.output.printResult(object, text);
        // Pictures all taken but a file lost: the download's own status (4:
        // the box refused it), as bracket does.
        if (m_downloadFailed && end.kind == ProgramEnd::Kind::Completed &&
            end.done == end.planned && liveViewEnded && !m_interrupted) {
            m_done(m_downloadExitCode);
            return;
        }
        // Success needs all of it: 5 of 5 taken with one picture missing has become Failed with 4,
        // and an interrupt during the last picture gives Failure even if the series completed.
        m_done(programExitCode(end, liveViewEnded && end.done == end.planned && !m_downloadFailed &&
                                        !m_interrupted));
    }

    CliContext m_context;
    StackArguments m_arguments;
    CliCommand::Done m_done;
    // Not owned here: its parent is the main-thread object, and its connections hold this run.
    FocusStackingProgram* m_program = nullptr;
    std::shared_ptr<ShotFiles> m_files;
    // Pictures taken whose download has not started; cleared when the series does not complete.
    QList<int> m_queued;
    QList<int> m_missing;
    QStringList m_notSaved;
    int m_downloadExitCode = CliOutput::Success;
    // True from the first download until the queue is found empty, also between two downloads.
    bool m_downloading = false;
    bool m_downloadFailed = false;
    bool m_interrupted = false;
    bool m_reported = false;
    QStringList m_saved;
    // Empty while the series is running.
    std::optional<ProgramEnd> m_end;
};

class StackCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("stack"); }
    QString usageLine() const override {
        // The range 1-9 and the default of 60 are written out, so a change to kMinShots, kMaxShots
        // or kDefaultWaitSeconds needs this text changed as well.
        return QStringLiteral("stack --shots N --step STEP [--download DIR [--wait S]]\n"
                              "                    focus stacking: N pictures (1-9) with the "
                              "focus driven by\n"
                              "                    STEP (+1..+3, -1..-3) between them; "
                              "--download saves each\n"
                              "                    picture's files into DIR, waiting up to S "
                              "seconds (--wait,\n"
                              "                    default 60) for each to reach the card; "
                              "Ctrl+C stops after\n"
                              "                    the picture under way");
    }
    QString checkArguments(const QStringList& args) const override {
        return StackArguments::parse(args).error;
    }
    // The drive's wording and the live-view rule come from the camera.
    bool needsCamera() const override { return true; }
    void run(const CliContext& context, Done done) override {
        // The arguments are parsed anew and the error is not looked at here; it is
        // checkArguments() that reports it.
        StackRun::start(context, StackArguments::parse(context.options.args), std::move(done));
    }
};

} // namespace

void addStackCommands(CliCommandList& list) {
    list.push_back(std::make_unique<StackCommand>());
}

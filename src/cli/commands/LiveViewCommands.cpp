// liveview, focus, autofocus, movie: live view frames, the lens and movies.
#include "base/OptionWalker.h"
#include "cli/CliCommand.h"
#include "link/commands/EndLiveViewSocketClient.h"
#include "link/commands/GetAfareaLiveViewSocketClient.h"
#include "link/commands/SetCameraPropertySocketClient.h"
#include "link/commands/StartLiveViewSocketClient.h"
#include "link/commands/VideoRecordStartSocketClient.h"
#include "link/commands/VideoRecordStopSocketClient.h"
#include "link/table/CameraConfigModel.h"
#include "link/table/CommandNumbers.h"
#include "storage/AtomicFile.h"

#include <QBuffer>
#include <QDir>
#include <cstdio>
#include <memory>

namespace {

// Saves live-view frames to disk and sends the lens, autofocus and movie requests. The frame
// command is a chain of callbacks in FrameSaver: start opens live view, next asks for one frame,
// save writes it and control returns to next until the count is reached or something fails. Once
// live view has started, each way out passes through endLiveView before `done` gets the exit code.
// The other three commands send a single request and print its reply through printReply. Their run
// methods take the arguments as already vetted by checkArguments.
constexpr long kAutofocus = CommandNumber::SetAutofocus;
constexpr long kManualFocusDrive = CommandNumber::ManualFocusDrive;

// Values of "--name VALUE" pairs; empty when an argument is not such a pair
// or a name is not allowed.
std::optional<QHash<QString, QString>> namedValues(const QStringList& args,
                                                   const QStringList& allowed) {
    QHash<QString, QString> values;
    OptionWalker walker;
    for (const QString& name : allowed)
        walker.value(name, [&values, name](const QString& value) {
            values.insert(name, value);
            return QString();
        });
    if (!walker.walk(args).isEmpty())
        return std::nullopt;
    return values;
}

// Adds the line end only when there is a reply, so an empty one does not print a blank line.
QString replyText(const QString& reply) {
    return reply.isEmpty() ? QString() : reply + u'\n';
}

void printReply(const CliContext& context, const QString& reply) {
    context.output.printResult(QJsonObject{{QStringLiteral("reply"), reply}}, replyText(reply));
}

// Fetches frames one after another until `count` are saved, then ends live
// view. Short replies are asked again, a bounded number of times.
class FrameSaver : public std::enable_shared_from_this<FrameSaver> {
public:
    // The tries cover all frame requests, including those that succeed: for 3 frames there are 3 *
    // 5 + 10 = 25. With the upper limit of 100000 frames the sum is 500010, which fits an int.
    FrameSaver(const CliContext& context, CliCommand::Done done, int count, QString folder)
        : m_context(context)
        , m_done(std::move(done))
        , m_count(count)
        , m_folder(std::move(folder))
        , m_triesLeft(count * 5 + 10) {}

    void start() {
        // The callbacks hold this pointer, and it is what keeps the object alive between requests.
        // The object must therefore already belong to a shared_ptr when start is called; otherwise
        // shared_from_this throws.
        auto self = shared_from_this();
        StartLiveViewSocketClient::sharedClient().startLiveView(
            [self](std::optional<QString>, OptionalError error) {
                // Moves to the main thread before touching any member, so the counters need no
                // lock.
                self->m_context.onMain([self, error] {
                    if (error) {
                        // Live view did not start, so `done` is called directly and no request to
                        // end it is sent.
                        self->m_done(self->m_context.output.printLinkError(*error));
                        return;
                    }
                    self->next();
                });
            });
    }

private:
    void next() {
        // Tested before the tries are counted down, so a run whose last allowed request brought
        // the last frame still ends as a success.
        if (m_saved >= m_count) {
            finish(std::nullopt);
            return;
        }
        // With 25 tries the counter goes from 24 down to 0 for the requests that are sent. The
        // next attempt makes it -1 and ends the run with NoResponse.
        if (--m_triesLeft < 0) {
            finish(ZunoError{ZunoErrorCode::NoResponse, QStringLiteral("No response.")});
            return;
        }
        auto self = shared_from_this();
        GetAfareaLiveViewSocketClient::sharedClient().getAfareaLiveView(
            kViewSize, [self](std::optional<QImage> image, std::optional<FocusModel> focus,
                              OptionalError error) {
                self->m_context.onMain([self, image, focus, error] {
                    if (error) {
                        self->finish(error);
                        return;
                    }
                    // When save returns false it has already begun to end live view and will call
                    // `done`, so going on would report twice. An answer without an image or focus
                    // data skips save, and next asks again at the cost of one try.
                    if (image && focus && !self->save(*image, *focus))
                        return;
                    self->next();
                });
            });
    }

    bool save(const QImage& image, const FocusModel& focus) {
        ++m_saved;
        const QString name = QStringLiteral("frame_%1.jpg").arg(m_saved, 4, 10, QChar(u'0'));
        // Encoded in memory, then written like every local file: a frame of
        // an earlier run is replaced, a link in its place too (never what the
        // link points at).
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        const bool encoded = buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "JPEG", 90);
        const auto written =
            encoded ? AtomicFile::write(m_folder, name, jpeg, AtomicFile::Existing::Overwrite)
                    : StorageResult<QString>::failure(
                          {StorageError::Kind::WriteFailed,
                           QStringLiteral("cannot encode %1 as JPEG").arg(name)});
        if (!written.ok()) {
            endLiveView([self = shared_from_this(), why = written.error->description] {
                self->m_done(self->m_context.output.printLocalError(why));
            });
            return false;
        }
        const QString& path = *written.value;
        const QJsonObject line{
            {QStringLiteral("frame"), m_saved},
            {QStringLiteral("file"), path},
            {QStringLiteral("width"), image.width()},
            {QStringLiteral("height"), image.height()},
            {QStringLiteral("focusX"), focus.orgFocusPos.x()},
            {QStringLiteral("focusY"), focus.orgFocusPos.y()},
            {QStringLiteral("blockWidth"), focus.orgBlockSize.width()},
            {QStringLiteral("blockHeight"), focus.orgBlockSize.height()},
            {QStringLiteral("viewWidth"), focus.orgViewSize.width()},
            {QStringLiteral("viewHeight"), focus.orgViewSize.height()},
            {QStringLiteral("focusStatus"), focus.focusStatus},
        };
        std::fputs(CliOutput::jsonText(line).append(u'\n').toUtf8().constData(), stdout);
        std::fflush(stdout);
        return true;
    }

    // The common end for a complete run and for link errors. An empty `error` means success; the
    // cast gives both branches of the conditional the type int.
    void finish(OptionalError error) {
        endLiveView([self = shared_from_this(), error] {
            self->m_done(error ? self->m_context.output.printLinkError(*error)
                               : int(CliOutput::Success));
        });
    }

    // `then` runs whether or not the box confirms the end, because the answer and its error are
    // ignored. An earlier error is thus not hidden by a second one, and `done` does not depend on
    // this request succeeding. `context` is copied to a local so that the lambda does not capture
    // a bare `this`; the object is kept alive by the pointer inside `then`.
    void endLiveView(std::function<void()> then) {
        const CliContext context = m_context;
        EndLiveViewSocketClient::sharedClient().endLiveView(
            [context, then](std::optional<QString>, OptionalError) { context.onMain(then); });
    }

    static constexpr QSizeF kViewSize{1056, 704};

    // A copy, since the run method that created this object has returned long before the last
    // frame arrives.
    CliContext m_context;
    CliCommand::Done m_done;
    int m_count;
    QString m_folder;
    // Frames counted so far; also supplies the number in the file name and in the JSON line.
    int m_saved = 0;
    int m_triesLeft;
};

class LiveViewCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("liveview"); }
    QString usageLine() const override {
        return QStringLiteral("liveview --frames N -o DIR  save N live-view frames with their "
                              "focus data (JSON lines)");
    }
    QString checkArguments(const QStringList& args) const override {
        const auto values = namedValues(args, {QStringLiteral("--frames"), QStringLiteral("-o")});
        if (!values || !values->contains(QStringLiteral("--frames")) ||
            !values->contains(QStringLiteral("-o")))
            return QStringLiteral("liveview takes --frames N -o DIR");
        const QString frames = values->value(QStringLiteral("--frames"));
        // The upper limit also ensures that the later toInt and the calculation of the tries stay
        // within an int.
        if (!isInteger(frames) || frames.toLong() < 1 || frames.toLong() > 100000)
            return QStringLiteral("--frames needs a number from 1 to 100000");
        return {};
    }
    bool needsCamera() const override { return true; }
    void run(const CliContext& context, Done done) override {
        // The optional is dereferenced without a test, which is valid only because checkArguments
        // has accepted the same arguments.
        const auto values =
            *namedValues(context.options.args, {QStringLiteral("--frames"), QStringLiteral("-o")});
        const QString folder = values.value(QStringLiteral("-o"));
        // Creates missing parent folders too and succeeds if the folder already exists. It comes
        // before live view is started, so a bad path costs no request to the camera.
        if (!QDir().mkpath(folder)) {
            done(context.output.printLocalError(QStringLiteral("cannot create %1").arg(folder)));
            return;
        }
        // No variable keeps the saver: after start returns, it lives on in the callbacks alone and
        // is freed with the last of them.
        std::make_shared<FrameSaver>(context, std::move(done),
                                     values.value(QStringLiteral("--frames")).toInt(), folder)
            ->start();
    }
};

// The manual focus drive's index for step size `step` (0 to 2): nearer s,
// farther s + 4; Nikon bodies take drive amounts instead.
long manualFocusIndex(bool farther, int step) {
    // The entry 0 in the middle is never chosen for steps 0 to 2, since near uses 0 to 2 and far
    // uses 4 to 6. `far 1` gives index 5, which is sent as 512 to a Nikon and as 5 to others;
    // `near 1` gives -512 or 1.
    static const long nikonDrive[] = {-128, -512, -1024, 0, 128, 512, 1024};
    const int index = farther ? step + 4 : step;
    return CameraConfigModel::isNikon() ? nikonDrive[index] : index;
}

class FocusCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("focus"); }
    QString usageLine() const override {
        return QStringLiteral("focus near|far STEP  drive the lens one step (STEP 0, 1 or 2)");
    }
    QString checkArguments(const QStringList& args) const override {
        if (QString error = expectCount(args, 2, 2, name()); !error.isEmpty())
            return error;
        if (args[0] != u"near" && args[0] != u"far")
            return QStringLiteral("focus goes near or far");
        // This range is what keeps manualFocusIndex inside its table; a larger step would select
        // the middle entry or read past the end.
        if (!isInteger(args[1]) || args[1].toLong() < 0 || args[1].toLong() > 2)
            return QStringLiteral("STEP is 0, 1 or 2");
        return {};
    }
    bool needsCamera() const override { return true; }
    void run(const CliContext& context, Done done) override {
        // Any word other than "far" would count as near, so the check of the first argument above
        // is needed.
        const long index =
            manualFocusIndex(context.options.args[0] == u"far", context.options.args[1].toInt());
        SetCameraPropertySocketClient::sharedClient().setCameraPropertyWithRequestCMD(
            kManualFocusDrive, index,
            printOnMain<QString>(context, done,
                                 [context](const QString& reply) { printReply(context, reply); }));
    }
};

class AutofocusCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("autofocus"); }
    QString usageLine() const override {
        return QStringLiteral("autofocus           focus once at the focus point");
    }
    QString checkArguments(const QStringList& args) const override {
        return expectCount(args, 0, 0, name());
    }
    bool needsCamera() const override { return true; }
    void run(const CliContext& context, Done done) override {
        // The value depends on the make: -1 for Canon and 1 for the rest. It is read from
        // CameraConfigModel when the command runs, so the camera must be known by then.
        SetCameraPropertySocketClient::sharedClient().setCameraPropertyWithRequestCMD(
            kAutofocus, CameraConfigModel::isCanon() ? -1 : 1,
            printOnMain<QString>(context, done,
                                 [context](const QString& reply) { printReply(context, reply); }));
    }
};

class MovieCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("movie"); }
    QString usageLine() const override {
        return QStringLiteral("movie start|stop    start or stop recording a movie");
    }
    QString checkArguments(const QStringList& args) const override {
        if (QString error = expectCount(args, 1, 1, name()); !error.isEmpty())
            return error;
        // The comparison is exact, so "Start" is refused.
        return args[0] == u"start" || args[0] == u"stop" ? QString()
                                                         : QStringLiteral("movie start or stop");
    }
    bool needsCamera() const override { return true; }
    void run(const CliContext& context, Done done) override {
        // One callback is prepared for both requests. It is moved into whichever branch runs and
        // must not be used after that.
        auto print = printOnMain<QString>(context, done,
                                          [context](const QString& r) { printReply(context, r); });
        // Anything other than "start" leads to a stop, which relies on checkArguments having let
        // through only the two words.
        if (context.options.args[0] == u"start")
            VideoRecordStartSocketClient::sharedClient().videoRecordStart(std::move(print));
        else
            VideoRecordStopSocketClient::sharedClient().videoRecordStop(std::move(print));
    }
};

} // namespace

// The list owns the four objects. FrameSaver is not among them, as LiveViewCommand creates one for
// each run.
void addLiveViewCommands(CliCommandList& list) {
    list.push_back(std::make_unique<LiveViewCommand>());
    list.push_back(std::make_unique<FocusCommand>());
    list.push_back(std::make_unique<AutofocusCommand>());
    list.push_back(std::make_unique<MovieCommand>());
}

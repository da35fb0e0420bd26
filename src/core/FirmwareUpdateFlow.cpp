/*
 * Runs a box update as a chain of requests, each continued by a completion that onFlow() wraps.
 * start() checks the files and asks for the version; versionRead() then ends the run, goes
 * straight to upload(), or goes through sendMd5(), for newer boxes after asking the device
 * version. A finished upload starts the countdown, whose end calls verify(). The steps share
 * m_files and m_build, which must be set before anything is sent, and a run ends in finish(),
 * which cancels its ticket.
 */
#include "core/FirmwareUpdateFlow.h"

#include "base/ThreadHop.h"
#include "base/ZUNODefaults.h"
#include "core/BoxActivity.h"
#include "core/FirmwareVersion.h"
#include "link/commands/DeviceVersionSocketClient.h"
#include "link/commands/FirmWareMD5CheckSocketClient.h"
#include "link/commands/FirmWareUpdateSocketClient.h"
#include "link/commands/FirmWareVersionSocketClient.h"
#include "link/commands/FirmwareADMD5CheckSocketClient.h"
#include "link/commands/FirmwareADUpdateSocketClient.h"

namespace {

// A command's completion, brought to the flow's thread and dropped when the
// run was overtaken or the flow is gone.
template <class T, class Step>
Completion<T> onFlow(const QObject* flow, const RunToken::Ticket& ticket, Step step) {
    const ThreadHop hop = ThreadHop::toThreadOf(flow);
    return [hop, ticket, step](std::optional<T> result, OptionalError error) {
        hop.post([ticket, step, result = std::move(result), error = std::move(error)] {
            // Checked after the hop, on the flow's thread: the run may end between the post and
            // this moment, and `step` captures the flow itself.
            if (ticket.isCurrent())
                step(result, error);
        });
    };
}

} // namespace

FirmwareUpdateFlow::Files FirmwareUpdateFlow::bundledFiles() {
    return Files{FirmwareFiles::bundled(FirmwareBuild::Standard),
                 FirmwareFiles::bundled(FirmwareBuild::AD)};
}

FirmwareUpdateFlow::FirmwareUpdateFlow(QObject* parent, Clock& clock)
    : QObject(parent)
    , m_clock(clock)
    , m_countdown(nullptr, clock) {
    connect(&m_countdown, &Countdown::ticked, this, &FirmwareUpdateFlow::countdownTicked);
    // The run's ticket is still current here, since only finish() and the destructor cancel it and
    // finish() also stops the countdown. verify() can therefore take it from m_run.
    connect(&m_countdown, &Countdown::finished, this, [this] {
        setState(State::Verifying);
        verify(0);
    });
}

FirmwareUpdateFlow::~FirmwareUpdateFlow() {
    // The cancelled ticket drops a pending upload completion, which would have cleared the
    // uploading flag. The destructor clears it instead, but only in the Uploading state, because
    // BoxActivity is shared.
    m_run.cancel();
    if (m_state == State::Uploading)
        BoxActivity::sharedInstance().setFirmwareUploading(false);
}

bool FirmwareUpdateFlow::isRunning() const {
    return m_state != State::Idle && m_state != State::Done && m_state != State::Failed;
}

// True means the run was taken on, not that it went well: with a bad file, finished(Refused) is
// emitted before this returns.
bool FirmwareUpdateFlow::start(const Files& files) {
    if (isRunning())
        return false;
    m_files = files;
    // The last run's details are cleared here and not in finish(), so they stay readable after
    // finished() until the next start.
    m_build.reset();
    m_md5Checked = false;
    m_versionBefore.clear();
    m_versionAfter.clear();
    m_failureText.clear();
    m_failureError.reset();
    m_fileProblem = {};
    const RunToken::Ticket ticket = m_run.begin();
    Q_EMIT runningChanged(true);

    // Both given pairs are checked although at most one is sent: which build the box takes is not
    // known until it has answered.
    for (const std::optional<FirmwarePair>& pair : {m_files.standard, m_files.ad}) {
        if (!pair)
            continue;
        if (const FirmwareFileProblem problem = FirmwareFiles::check(*pair); !problem.isNone()) {
            m_fileProblem = problem;
            finish(Outcome::Refused);
            return true;
        }
    }
    // The loop skips absent pairs, so with neither given it finds no problem; this case is
    // reported as a missing standard build.
    if (!m_files.standard && !m_files.ad) {
        m_fileProblem = {FirmwareFileProblem::Kind::Missing,
                         FirmwareDecision::buildName(FirmwareBuild::Standard)};
        finish(Outcome::Refused);
        return true;
    }

    // The stored version may be stale or empty (read as 0, which would send
    // the standard image unchecked): ask the box now.
    setState(State::ReadingVersion);
    FirmWareVersionSocketClient::sharedClient().firmwareVersion(onFlow<QString>(
        this, ticket, [this](const std::optional<QString>& version, const OptionalError& error) {
            if (error)
                return fail(*error);
            versionRead(version.value_or(QString()));
        }));
    return true;
}

QString FirmwareUpdateFlow::unreadableVersionText(const QString& text) {
    return QStringLiteral("The box reports a firmware version that cannot be read: %1")
        .arg(FirmwareVersion::shown(text));
}

void FirmwareUpdateFlow::versionRead(const QString& reply) {
    const QString version = FirmwareVersion::withoutLineEnd(reply);
    // Kept and stored before it is judged, so even a version that fails the checks below shows up
    // in versionBefore() and the settings.
    m_versionBefore = version;
    ZUNODefaults::setFirmWareVersion(version);
    // isReadable() would turn down an empty text as well; testing it first gives it a message of
    // its own.
    if (version.isEmpty())
        return fail(QStringLiteral("the box reported no firmware version"));
    // The lenient reading would take "nan" or "-5" for an old box and send
    // the image unchecked.
    if (!FirmwareVersion::isReadable(version))
        return fail(unreadableVersionText(version));
    // Must come before firstStep(), which knows no upper limit: "2.600" stops here, while "2.51"
    // goes on to the device version, "2.0" to the MD5 check and "1.2" straight to the upload.
    if (FirmwareVersion::isUpToDate(version))
        return finish(Outcome::UpToDate);
    switch (FirmwareDecision::firstStep(version)) {
    case FirmwareDecision::FirstStep::UploadUnchecked:
        return buildChosen(FirmwareBuild::Standard, false);
    case FirmwareDecision::FirstStep::CheckStandard:
        return buildChosen(FirmwareBuild::Standard, true);
    case FirmwareDecision::FirstStep::AskDeviceVersion:
        break;
    }
    setState(State::ReadingDeviceVersion);
    // m_run.current() is still this run's ticket: versionRead() is reached only through a current
    // one, and start() refuses a new run meanwhile.
    DeviceVersionSocketClient::sharedClient().deviceVersion(onFlow<QString>(
        this, m_run.current(),
        [this](const std::optional<QString>& device, const OptionalError& error) {
            if (error)
                return fail(*error);
            const QString text = device.value_or(QString());
            // Two failures are told apart: "3abc" is unreadable, whereas "7" passes as digits and
            // then fits no build.
            if (!FirmwareVersion::isReadableDevice(text))
                return fail(unreadableVersionText(text));
            const std::optional<FirmwareBuild> build = FirmwareDecision::buildForDevice(text);
            if (!build)
                return fail(QStringLiteral("unknown device version \"%1\"")
                                .arg(FirmwareVersion::shown(text)));
            buildChosen(*build, true);
        }));
}

void FirmwareUpdateFlow::buildChosen(FirmwareBuild build, bool md5Check) {
    m_build = build;
    const std::optional<FirmwarePair>& pair =
        build == FirmwareBuild::AD ? m_files.ad : m_files.standard;
    // sendMd5() and upload() dereference the pair and its bytes without a test. They rely on this
    // check for the pair and on FirmwareFiles::check() in start() for its contents.
    if (!pair) {
        m_fileProblem = {FirmwareFileProblem::Kind::NoBuild, FirmwareDecision::buildName(build)};
        return finish(Outcome::Refused);
    }
    if (md5Check)
        sendMd5();
    else
        upload();
}

void FirmwareUpdateFlow::sendMd5() {
    setState(State::Checking);
    const bool ad = m_build == FirmwareBuild::AD;
    // The bytes of the MD5 file go out as they were read, not a digest computed here.
    const QByteArray md5 = *(ad ? m_files.ad : m_files.standard)->md5;
    auto done =
        onFlow<QString>(this, m_run.current(),
                        [this](const std::optional<QString>& reply, const OptionalError& error) {
                            if (error)
                                return fail(*error);
                            const QString text = reply.value_or(QString());
                            // A refusal ends the run before any image is sent; the box's own
                            // words, trimmed and cut to 200 characters, become the failure text.
                            if (!FirmwareDecision::md5CheckAccepted(text))
                                return fail(text.trimmed().left(200));
                            m_md5Checked = true;
                            upload();
                        });
    if (ad)
        FirmwareADMD5CheckSocketClient::sharedClient().sendContent(md5, std::move(done));
    else
        FirmWareMD5CheckSocketClient::sharedClient().sendContent(md5, std::move(done));
}

void FirmwareUpdateFlow::upload() {
    setState(State::Uploading);
    // Cleared again by the completion below, by finish(), or by the destructor if the flow goes
    // away during the upload.
    BoxActivity::sharedInstance().setFirmwareUploading(true);
    const bool ad = m_build == FirmwareBuild::AD;
    const QByteArray image = *(ad ? m_files.ad : m_files.standard)->image;
    // The reply's text is ignored: without an error the image counts as sent, and whether it took
    // effect is left to verify().
    auto done = onFlow<QString>(this, m_run.current(),
                                [this](const std::optional<QString>&, const OptionalError& error) {
                                    BoxActivity::sharedInstance().setFirmwareUploading(false);
                                    if (error)
                                        return fail(*error);
                                    // Set before the countdown starts, because start() emits its
                                    // first tick at once (150 for the standard build) and
                                    // listeners should see CountingDown by then.
                                    setState(State::CountingDown);
                                    m_countdown.start(FirmwareDecision::countdownSeconds(*m_build));
                                });
    if (ad)
        FirmwareADUpdateSocketClient::sharedClient().sendContent(image, std::move(done));
    else
        FirmWareUpdateSocketClient::sharedClient().sendContent(image, std::move(done));
}

// Only failed reads are repeated: a first error asks the policy about failure 1 and, after its
// delay, calls verify(1). A box that answers with an old version ends the run at once as
// NotUpdated.
void FirmwareUpdateFlow::verify(int failures) {
    const RunToken::Ticket ticket = m_run.current();
    FirmWareVersionSocketClient::sharedClient().firmwareVersion(onFlow<QString>(
        this, ticket,
        [this, failures, ticket](const std::optional<QString>& version,
                                 const OptionalError& error) {
            if (error) {
                if (m_verifyRetry.triesAgainAfter(failures + 1)) {
                    m_clock.after(m_verifyRetry.delayAfter(failures + 1), this,
                                  [this, failures, ticket] {
                                      // This wait does not pass through onFlow(), so it needs its
                                      // own ticket check; otherwise a retry could act on a run
                                      // already over.
                                      if (ticket.isCurrent())
                                          verify(failures + 1);
                                  });
                    return;
                }
                m_versionAfter.clear();
                // NotUpdated and not Failed: the image was sent, but the box never answered the
                // version reads.
                return finish(Outcome::NotUpdated);
            }
            m_versionAfter = version.value_or(QString()).trimmed();
            ZUNODefaults::setFirmWareVersion(m_versionAfter);
            finish(FirmwareVersion::isUpToDate(m_versionAfter) ? Outcome::Complete
                                                               : Outcome::NotUpdated);
        }));
}

void FirmwareUpdateFlow::setState(State state) {
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void FirmwareUpdateFlow::fail(const QString& text) {
    // Stored before finish(), whose signals lead listeners to read it.
    m_failureText = text;
    finish(Outcome::Failed);
}

void FirmwareUpdateFlow::fail(const ZunoError& error) {
    // Only this overload sets the link error; a refusal by the flow itself uses the text overload
    // and leaves it empty.
    m_failureError = error;
    fail(error.text());
}

void FirmwareUpdateFlow::finish(Outcome outcome) {
    // Cancelling first makes late completions and retries drop out. The state is final before the
    // signals, so isRunning() is already false and a slot on finished() can start the next run.
    m_run.cancel();
    m_countdown.stop();
    BoxActivity::sharedInstance().setFirmwareUploading(false);
    // Refused and NotUpdated also end in State::Failed; only the outcome tells them apart.
    setState(outcome == Outcome::Complete || outcome == Outcome::UpToDate ? State::Done
                                                                          : State::Failed);
    Q_EMIT runningChanged(false);
    Q_EMIT finished(outcome);
}

/*
 * Carries a caught signal out of signal context: its number travels as one byte through a pipe,
 * the socket notifier on the read end wakes the event loop, and onSignal drains what has gathered.
 * The first signal that finds a handler set runs it; otherwise leave ends the process. Signals
 * take effect only while that event loop runs.
 */
#include "base/StopSignals.h"

#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Global because a signal handler receives nothing but the number; [0] is read, [1] written.
int g_pipe[2] = {-1, -1};

extern "C" void onStopSignal(int signal) {
    // Only async-signal-safe calls here: the signal's number goes through the
    // pipe and the main thread does the rest.
    const auto byte = static_cast<unsigned char>(signal);
    // With the pipe full the byte is dropped, since waiting here could hang the interrupted
    // thread.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
}
} // namespace

StopSignals::StopSignals() = default;
StopSignals::~StopSignals() = default;

StopSignals& StopSignals::instance() {
    static StopSignals stopSignals;
    return stopSignals;
}

void StopSignals::install() {
    if (m_notifier || ::pipe(g_pipe) != 0)
        return;
    // The non-blocking read end lets onSignal's loop finish: once the pipe is empty, read returns
    // -1.
    for (int fd : g_pipe)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &StopSignals::onSignal);
    // Handlers go in last, so the pipe and its reader exist before a signal can write.
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kStopSignals)
        ::sigaction(signal, &action, nullptr);
}

void StopSignals::setHandler(std::function<void()> handler) {
    m_handler = std::move(handler);
}

void StopSignals::addLeaveHook(std::function<void()> hook) {
    m_leaveHooks.push_back(std::move(hook));
}

QString StopSignals::signalName(int signal) {
    switch (signal) {
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    case SIGQUIT:
        return QStringLiteral("SIGQUIT");
    }
    return QStringLiteral("signal %1").arg(signal);
}

QString StopSignals::stoppedByText(int signal) {
    return signal == SIGINT ? QStringLiteral("Ctrl+C") : signalName(signal);
}

void StopSignals::onSignal() {
    unsigned char bytes[16];
    ssize_t count = 0;
    while ((count = ::read(g_pipe[0], bytes, sizeof bytes)) > 0) {
        // Each signal counts: two in one read are a second signal.
        for (ssize_t i = 0; i < count; ++i) {
            m_lastSignal = bytes[i];
            // Without a handler, || stops before m_count is raised.
            if (!m_handler || ++m_count > 1) {
                // Nothing to stop, or asked twice: leave at once.
                if (m_handler)
                    std::fputs("interrupted again: leaving without waiting for the camera\n",
                               stderr);
                leave(m_lastSignal);
            }
            // A copy: the handler may replace itself while it runs.
            const std::function<void()> handler = m_handler;
            handler();
        }
    }
}

void StopSignals::leave(int signal) {
    for (const auto& hook : m_leaveHooks)
        hook();
    // _Exit skips static destructors and stdio flushing, hence the flush here. SIGINT (2) gives
    // status 130.
    std::fflush(nullptr);
    std::_Exit(128 + signal);
}

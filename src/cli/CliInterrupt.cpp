/*
 * Turns a signal into work on the event loop. The signal handler notes the number and writes one
 * byte to a pipe; a notifier on the pipe's other end then calls onSignal, which runs the current
 * handler or ends the process.
 */
#include "cli/CliInterrupt.h"

#include "storage/TemporaryFiles.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {
int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_signal = 0;

extern "C" void onInterruptSignal(int signal) {
    g_signal = signal;
    const char byte = 1;
    // Only async-signal-safe calls here; the main thread does the rest.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
}
} // namespace

CliInterrupt::CliInterrupt() = default;
CliInterrupt::~CliInterrupt() = default;

CliInterrupt& CliInterrupt::instance() {
    static CliInterrupt interrupt;
    return interrupt;
}

void CliInterrupt::install() {
    if (m_notifier || ::pipe(g_pipe) != 0)
        return;
    // Non-blocking at both ends: the signal handler must not hang on a full pipe, and the draining
    // loop in onSignal ends only because a read from the empty pipe fails.
    for (int fd : g_pipe)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &CliInterrupt::onSignal);
    struct sigaction action = {};
    action.sa_handler = onInterruptSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

void CliInterrupt::setHandler(std::function<void()> handler) {
    m_handler = std::move(handler);
}

void CliInterrupt::onSignal() {
    char bytes[16];
    // Empties the pipe, so signals that piled up before the event loop got here count as one.
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    ++m_count;
    if (!m_handler || m_count > 1) {
        // Nothing to stop, or asked twice: leave at once, as without us.
        if (m_handler)
            std::fputs("interrupted again: leaving without waiting for the camera\n", stderr);
        // _Exit flushes no streams and runs no destructors, so both clean-ups come first.
        std::fflush(nullptr);
        // No partial download is left behind.
        TemporaryFiles::removeAll();
        // The shell's convention: SIGINT (2) gives 130, SIGTERM (15) gives 143.
        std::_Exit(128 + (g_signal ? int(g_signal) : SIGINT));
    }
    m_handler();
}

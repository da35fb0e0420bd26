#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

// The signals that ask a program to end (SIGINT from Ctrl+C, SIGTERM, SIGHUP
// from a closed terminal or a dropped SSH session, SIGQUIT) turned into a call
// on the main thread, so that a running exposure can be ended the way its stop
// button ends it before the process goes. The handler itself only writes to a
// self-pipe; everything else happens on the main thread.
//
// Without a handler a caught signal ends the process at once, and so does a
// second one while a handler is stopping; either way the leave hooks run first
// and the exit status is 128 + the signal's number, as without us.
class StopSignals : public QObject {
    Q_OBJECT
public:
    static StopSignals& instance();

    // Installs the signal handlers (once; call on the main thread).
    void install();
    // `handler` runs on the main thread at the next signal; replaces an
    // earlier one. An empty function removes it.
    void setHandler(std::function<void()> handler);
    // Work that must be done before a caught signal ends the process at once
    // (removing files of our own that are still being written): runs on the
    // main thread, in the order added, just before the exit.
    void addLeaveHook(std::function<void()> hook);

    // The last signal that arrived; 0 before any.
    int lastSignal() const { return m_lastSignal; }
    // "SIGTERM", "SIGHUP", ...
    static QString signalName(int signal);
    // How the user knows what stopped a run: "Ctrl+C" for SIGINT, else the name.
    static QString stoppedByText(int signal);

private:
    StopSignals();
    ~StopSignals() override;
    void onSignal();
    [[noreturn]] void leave(int signal);

    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void()> m_handler;
    std::vector<std::function<void()>> m_leaveHooks;
    int m_count = 0;
    int m_lastSignal = 0;
};

#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

// Ctrl+C (SIGINT, and SIGTERM) turned into a call on the main thread, so a
// running program can stop the way its stop button does before the process
// exits. Without a handler the signal ends the process as it normally would;
// a second signal while a handler is stopping ends it at once (status 130).
class CliInterrupt : public QObject {
    Q_OBJECT
public:
    static CliInterrupt& instance();

    // Installs the signal handlers (once; call on the main thread).
    void install();
    // `handler` runs on the main thread at the next signal; replaces an
    // earlier one. An empty function removes it.
    void setHandler(std::function<void()> handler);

private:
    CliInterrupt();
    ~CliInterrupt() override;
    void onSignal();

    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void()> m_handler;
    int m_count = 0;
};

#pragma once

#include <QString>
#include <QStringList>

// Collects every log message while it lives, from any thread, and passes
// each on to the handler that was installed before it.
class LogCapture {
public:
    LogCapture();
    // Also turns on what `rules` names (QLoggingCategory filter rules, e.g.
    // the request log, which is off by default) until it goes.
    explicit LogCapture(const QString& rules);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;

private:
    bool m_rulesSet = false;
};

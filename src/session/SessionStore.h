#pragma once

#include "session/SessionSettings.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// Where sessions are remembered: the window's preference store, which
// zuno-cli reads and writes too (its other preferences are its own), one
// entry per session for its settings and one for its counter, so a counter
// taken by one program is not lost to a settings change written by the
// other. Every call reads the store afresh.
class SessionStore {
public:
    // `application`: the store's name; the window's by default.
    explicit SessionStore(QString application = QStringLiteral("ZUNO Remote"));

    std::optional<SessionSettings> session(const QString& name) const;
    bool save(const SessionSettings& settings);
    QStringList names() const;

    // The session the window downloads into; empty: none (the download
    // folder and the camera's names, as without sessions).
    QString current() const;
    bool setCurrent(const QString& name);

    // The counter the next release of the session takes (1 for a new one).
    qint64 counter(const QString& name) const;
    // Takes the next counter and moves it on, kept across restarts.
    qint64 takeCounter(const QString& name);

private:
    QVariant value(const QString& key) const;
    bool setValue(const QVariant& value, const QString& key);

    QString m_application;
};

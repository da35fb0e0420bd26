#pragma once

#include "session/SessionSettings.h"

#include <QDateTime>
#include <QString>

// The name the session's next picture would get, shown while the template
// is edited: the template's name for a typical camera file at `now` with
// the session's next counter, or the template's error.
class NamePreview {
public:
    NamePreview() = delete;

    struct Result {
        QString name;  // relative to the session folder
        QString error; // set instead of `name`
    };
    static Result of(const SessionSettings& settings, qint64 counter, const QString& camera,
                     const QDateTime& now);
};

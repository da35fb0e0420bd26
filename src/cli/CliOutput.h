#pragma once

#include "link/ZunoError.h"

#include <QJsonObject>
#include <QString>

// Where zuno-cli writes: results on stdout (text or one JSON object), errors
// as "error CODE: DESCRIPTION" on stderr.
class CliOutput {
public:
    enum ExitCode : int { Success = 0, Failure = 1, Usage = 2, NoBox = 3, BoxAnswered = 4 };

    explicit CliOutput(bool json)
        : m_json(json) {}

    bool json() const { return m_json; }

    // Prints the object as JSON, or its text form line by line.
    void printResult(const QJsonObject& object, const QString& text) const;

    // Prints the error and returns the exit code its kind calls for.
    int printError(const ZunoError& error, int exitCode) const;
    int printLinkError(const ZunoError& error) const;

    // 3 for codes outside 2002-2004 (no box reachable), 4 for the box's own
    // error replies, 1 for a command the brand table lacks.
    static int exitCodeFor(const ZunoError& error);

    static void printUsageError(const QString& message, const QString& usage);

private:
    bool m_json;
};

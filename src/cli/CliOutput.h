#pragma once

#include "link/ZunoError.h"

#include <QJsonObject>
#include <QString>
#include <QStringView>

// Where zuno-cli writes: results on stdout (text or one JSON object), errors
// as "error CODE: DESCRIPTION" (link errors) or "error: MESSAGE" (problems on
// this computer) on stderr. Every human-readable print goes through shown():
// text from the box must not drive the terminal.
class CliOutput {
public:
    enum ExitCode : int { Success = 0, Failure = 1, Usage = 2, NoBox = 3, BoxAnswered = 4 };

    // Error texts on the terminal are cut after this many characters. Our
    // own messages name what the user acts on (a path, a refused entry) and
    // get more room; both are bounded, as both can hold the box's data.
    static constexpr int kErrorTextLimit = 300;
    static constexpr int kLocalTextLimit = 1000;

    explicit CliOutput(bool json)
        : m_json(json) {}

    bool json() const { return m_json; }

    // Prints the object as JSON, or its text form line by line.
    void printResult(const QJsonObject& object, const QString& text) const;

    // The link error's line on stderr alone, for a result printed anyway.
    void printErrorLine(const ZunoError& error) const;
    // {"code": ..., "description": ...} as --json reports a link error.
    static QJsonObject errorObject(const ZunoError& error);
    // Prints the link error and returns `exitCode`.
    int printError(const ZunoError& error, int exitCode) const;
    // Prints the link error and returns the exit code its kind calls for.
    int printLinkError(const ZunoError& error) const;
    // A problem on this computer (a file, the demo box): no link code; exits 1.
    int printLocalError(const QString& message) const;

    // 3 for codes outside 2002-2004 (no box reachable), 4 for the box's own
    // error replies, 1 for a command the brand table lacks.
    static int exitCodeFor(const ZunoError& error);

    static void printUsageError(const QString& message, const QString& usage);
    // A progress line on stderr, shown escaped, only when stderr is a
    // terminal: scripts read the result alone.
    static void printProgress(const QString& text);

    // One compact JSON object, with DEL, C1, the line and paragraph
    // separators and the bidirectional controls written as \uXXXX escapes
    // too: a terminal showing the output must not act on them.
    static QString jsonText(const QJsonObject& object);

    // How text is shown on a terminal: control characters (C0, DEL, C1, the
    // Unicode line and paragraph separators and the bidirectional controls)
    // as \xHH or \uHHHH escapes. `Line` escapes line ends and tabs too, for a
    // field placed inside one line; `Layout` keeps them (and reads CR LF as a
    // line end), for a whole text. A `limit` of 0 or more cuts the shown text
    // after about that many characters and says how many were left out.
    enum class Keep { Line, Layout };
    static QString shown(QStringView text, Keep keep = Keep::Line, int limit = -1);

private:
    bool m_json;
};

/*
 * Formats and writes what the program prints. Readable text goes through shown(), which replaces
 * control characters with visible escapes, while JSON goes through jsonText(), which escapes the
 * ones QJsonDocument leaves alone. Errors go to stderr in both modes; with --json an error object
 * is written to stdout as well. The error printers return the exit code, so a command can pass it
 * straight on.
 */
#include "cli/CliOutput.h"

#include <QJsonDocument>

#include <cstdio>
#include <unistd.h>

namespace {

// Writes by length, so a NUL in the text does not cut it short, and flushes at once to keep stdout
// and stderr in step on a terminal.
void writeTo(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// Characters other than C0 that a terminal acts on (DEL, C1 such as CSI) or
// that reorder or break what is shown (line and paragraph separators, the
// bidirectional marks, embeddings, overrides and isolates).
bool isHiddenControl(char32_t c) {
    return (c >= 0x7f && c <= 0x9f) || c == 0x061c || c == 0x200e || c == 0x200f || c == 0x2028 ||
           c == 0x2029 || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

// shown() joins valid surrogate pairs before it asks, so a surrogate that gets here has no
// partner.
bool isControl(char32_t c) {
    return c < 0x20 || isHiddenControl(c) || (c >= 0xd800 && c <= 0xdfff); // a lone surrogate
}

void writeJsonLine(const QJsonObject& object) {
    writeTo(stdout, CliOutput::jsonText(object) + QLatin1Char('\n'));
}

QString escapeOf(char32_t c) {
    if (c < 0x100)
        return QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
    return QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
}

} // namespace

QString CliOutput::jsonText(const QJsonObject& object) {
    // QJsonDocument escapes only C0, quote and backslash. The characters
    // escaped here are never JSON's own punctuation, so each one found is
    // inside a string, where \uXXXX stands for it.
    const QString raw = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    QString out;
    out.reserve(raw.size());
    // Going by UTF-16 unit is enough: the characters looked for each take one unit, and the halves
    // of a surrogate pair match none of them.
    for (const QChar c : raw) {
        if (isHiddenControl(c.unicode()))
            out += QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString CliOutput::shown(QStringView text, Keep keep, int limit) {
    QString out;
    out.reserve(limit >= 0 ? std::min<qsizetype>(text.size(), limit) : text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        char32_t c = text[i].unicode();
        qsizetype width = 1;
        // A pair is handled as one character of two units, so the limit cannot split it.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            width = 2;
        }
        QString piece;
        if (keep == Keep::Layout && (c == u'\n' || c == u'\t')) {
            // A CR without an LF falls through to the escapes even in Layout, because it would
            // send the cursor back over text already shown.
            piece = QChar(c);
        } else if (keep == Keep::Layout && c == u'\r' && i + 1 < text.size() &&
                   text[i + 1] == u'\n') {
            piece = QStringLiteral("\n");
            width = 2;
        } else if (isControl(c)) {
            piece = escapeOf(c);
        } else {
            piece = text.mid(i, width).toString();
        }
        // The limit counts the shown text, not the source, and a piece goes in whole or not at
        // all. With 298 units out and a limit of 300, an ESC would need four ("\x1b"), so the loop
        // stops before it.
        if (limit >= 0 && out.size() + piece.size() > limit)
            break;
        out += piece;
        i += width;
    }
    if (i < text.size()) {
        // Counts code points of the source from the first piece that did not fit, so an emoji
        // counts as one. The note itself comes on top of the limit.
        const qsizetype left = text.mid(i).toString().toUcs4().size();
        out += QStringLiteral(" [... %1 more characters]").arg(left);
    }
    return out;
}

void CliOutput::printResult(const QJsonObject& object, const QString& text) const {
    if (m_json) {
        writeJsonLine(object);
        return;
    }
    // A missing line end is added, but an empty text prints nothing, not even a blank line.
    const QString safe = shown(text, Keep::Layout);
    writeTo(stdout,
            safe.endsWith(QLatin1Char('\n')) || safe.isEmpty() ? safe : safe + QLatin1Char('\n'));
}

int CliOutput::exitCodeFor(const ZunoError& error) {
    // A number the brand table lacks is neither a box answer nor a lost box.
    if (error.isTableMiss())
        return Failure;
    return error.isBoxReply() ? BoxAnswered : NoBox;
}

void CliOutput::printErrorLine(const ZunoError& error) const {
    writeTo(stderr, QStringLiteral("error %1: %2\n")
                        .arg(error.code)
                        .arg(shown(error.description, Keep::Line, kErrorTextLimit)));
}

QJsonObject CliOutput::errorObject(const ZunoError& error) {
    return QJsonObject{{QStringLiteral("code"), qint64(error.code)},
                       {QStringLiteral("description"), error.description}};
}

int CliOutput::printError(const ZunoError& error, int exitCode) const {
    printErrorLine(error);
    // The object carries the full description; only the line on stderr is cut.
    if (m_json)
        writeJsonLine(QJsonObject{{QStringLiteral("error"), errorObject(error)}});
    return exitCode;
}

int CliOutput::printLinkError(const ZunoError& error) const {
    return printError(error, exitCodeFor(error));
}

int CliOutput::printLocalError(const QString& message) const {
    writeTo(stderr, QStringLiteral("error: %1\n").arg(shown(message, Keep::Line, kLocalTextLimit)));
    if (m_json)
        writeJsonLine(QJsonObject{
            {QStringLiteral("error"), QJsonObject{{QStringLiteral("description"), message}}}});
    return Failure;
}

void CliOutput::printUsageError(const QString& message, const QString& usage) {
    // Both places are filled by one arg() call, so a "%2" inside the message stays as it is and is
    // not replaced by the usage text.
    writeTo(stderr, QStringLiteral("zuno-cli: %1\n\n%2")
                        .arg(shown(message, Keep::Line, kErrorTextLimit), usage));
}

void CliOutput::printProgress(const QString& text) {
    if (isatty(STDERR_FILENO) == 1)
        std::fprintf(stderr, "%s\n", shown(text).toUtf8().constData());
}

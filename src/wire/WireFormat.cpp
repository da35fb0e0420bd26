/*
 * Builds and reads comma-separated headers of a fixed kHeaderSize bytes. Short header text is
 * padded and long text is cut, so a request's content starts at a constant offset. The parsers
 * strip trailing padding before they split, and report a malformed header through default fields
 * or a length of -1. The remaining functions interpret single text fields and keep no state.
 */
#include "wire/WireFormat.h"

#include <QStringList>
#include <algorithm>
#include <limits>

namespace WireFormat {

QByteArray encodeHeaderField(QByteArrayView headerText) {
    QByteArray field(kHeaderSize, '\0');
    // Text that fills the field leaves no zero byte at its end, so readers must go by the size and
    // not look for a terminator.
    const qsizetype n = std::min<qsizetype>(headerText.size(), kHeaderSize);
    std::copy_n(headerText.data(), n, field.data());
    return field;
}

QByteArray buildRequest(QByteArrayView headerText, QByteArrayView content) {
    QByteArray request;
    request.reserve(kHeaderSize + content.size());
    request += encodeHeaderField(headerText);
    if (!content.isEmpty())
        request.append(content.data(), content.size());
    return request;
}

static QString trimPadding(QByteArrayView bytes) {
    qsizetype end = bytes.size();
    // Zero bytes and blanks are removed in any mixture, but only at the end; those inside the text
    // stay.
    while (end > 0 && (bytes[end - 1] == '\0' || bytes[end - 1] == ' '))
        --end;
    return QString::fromLatin1(bytes.first(end));
}

ReplyHeader parseReplyHeader(QByteArrayView header) {
    // Empty fields are kept, so ",," still counts as three. Fields after the third are ignored.
    const QStringList fields = trimPadding(header).split(QLatin1Char(','));
    if (fields.size() < 3)
        return {};
    ReplyHeader reply{fields[0], fields[1], fields[2]};
    // Padding may follow the event flag directly or after a blank; keep the
    // flag's text free of it.
    const qsizetype nul = reply.event.indexOf(QChar(u'\0'));
    if (nul >= 0)
        reply.event.truncate(nul);
    return reply;
}

bool isBoxReplyCode(QStringView code) {
    // Ten digits hold every code a long can; more is no code at all.
    if (code.isEmpty() || code.size() > 10)
        return false;
    return std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QByteArray encodeReplyHeader(QByteArrayView code, QByteArrayView size, QByteArrayView event,
                             char pad) {
    QByteArray text;
    text.append(code.data(), code.size()).append(',');
    text.append(size.data(), size.size()).append(',');
    text.append(event.data(), event.size());
    // The whole field starts as `pad` and the text is copied over it, so padding follows the event
    // text with no comma between.
    QByteArray field(kHeaderSize, pad);
    std::copy_n(text.constData(), std::min<qsizetype>(text.size(), kHeaderSize), field.data());
    return field;
}

RequestHeader parseRequestHeader(QByteArrayView header) {
    const QString text = trimPadding(header);
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    // Without a comma the whole text is the first field and the length is -1, the same value a
    // negative or unreadable length gives.
    if (comma < 0)
        return {text, -1};
    bool ok = false;
    const qint64 length = text.mid(comma + 1).toLongLong(&ok);
    return {text.left(comma), ok && length >= 0 ? length : -1};
}

// Decides on the first character after blanks, one sign and any zeros: "-007" stops at 7 and is
// true, "000" runs out and is false, "no" is false.
bool textBoolValue(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    while (i < text.size() && text[i] == u'0')
        ++i;
    if (i >= text.size())
        return false;
    const QChar c = text[i];
    return (c >= u'1' && c <= u'9') || c == u'Y' || c == u'y' || c == u'T' || c == u't';
}

qint64 announcedSize(QStringView size) {
    if (size.isEmpty())
        return -1;
    qint64 value = 0;
    for (QChar c : size) {
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
        // Checked after each digit, so `value` is at most 2^40 before the next multiplication and
        // cannot overflow, however long the text. Exactly 2^40 is still accepted.
        if (value > (qint64(1) << 40))
            return -1;
    }
    return value;
}

} // namespace WireFormat

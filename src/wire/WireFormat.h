#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Framing of one exchange with the box, shared by the request runner, the
// simulator and the fuzzers. Pure functions over bytes.
namespace WireFormat {

inline constexpr int kHeaderSize = 20;
inline constexpr quint16 kDefaultPort = 11000;

// The header text placed in a 20-byte field: zero-padded, or cut at 20.
QByteArray encodeHeaderField(QByteArrayView headerText);

// Header field followed by the content bytes (nothing when empty).
QByteArray buildRequest(QByteArrayView headerText, QByteArrayView content);

struct ReplyHeader {
    QString code;
    QString size;
    QString event;
};

// Splits a received reply header ("code,size,event" padded with zero bytes or
// blanks) at commas. With fewer than three fields all three stay empty.
ReplyHeader parseReplyHeader(QByteArrayView header);

// True when a reply header's code field is a decimal number, the mark of a
// reply from the box: anything else answering on the port (a web server, a
// blank line, zero bytes) is no box reply, whatever its other fields say.
bool isBoxReplyCode(QStringView code);

// The box's reply header for the given fields, padded to 20 bytes with `pad`.
QByteArray encodeReplyHeader(QByteArrayView code, QByteArrayView size, QByteArrayView event,
                             char pad = '\0');

struct RequestHeader {
    QString code;  // text before the first comma
    qint64 length; // decimal after it; -1 when absent or not a number
};

// What the box reads from a request's 20-byte header field.
RequestHeader parseRequestHeader(QByteArrayView header);

// Boolean value of a text: true when, after optional blanks, a sign and
// leading zeros, it starts with a digit 1-9 or one of "YyTt".
bool textBoolValue(QStringView text);

// The announced size when it is a plain non-negative decimal, else -1.
qint64 announcedSize(QStringView size);

} // namespace WireFormat

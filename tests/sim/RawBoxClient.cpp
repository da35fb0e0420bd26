/*
 * Sends a request to the box over a bare loopback socket and gathers whatever comes back.
 * exchange() connects, sends and then calls readReply(), which collects bytes until the box closes
 * or falls silent. A failed connection gives an empty reply. RawReply splits its 20-byte header
 * anew at each call.
 */
#include "RawBoxClient.h"

#include <QHostAddress>
#include <QStringList>

namespace {

// Drops the padding first, or the last field would carry the zero bytes. Callers use value(n), so
// a missing field reads as empty.
QStringList headerFields(const QByteArray& header) {
    QByteArray text = header;
    while (!text.isEmpty() && (text.endsWith('\0') || text.endsWith(' ')))
        text.chop(1);
    return QString::fromLatin1(text).split(u',');
}

} // namespace

QString RawReply::code() const {
    return headerFields(header()).value(0);
}
QString RawReply::size() const {
    return headerFields(header()).value(1);
}
QString RawReply::event() const {
    return headerFields(header()).value(2);
}

QStringList RawReply::values(const QString& key) const {
    QStringList found;
    for (const QString& line : text().split(u'\n')) {
        if (line.startsWith(key + u':'))
            found << line.mid(key.size() + 1);
    }
    return found;
}

RawBoxClient::RawBoxClient(quint16 port)
    : m_port(port) {}

QByteArray RawBoxClient::headerField(const QByteArray& text) {
    QByteArray field = text.left(20);
    field.append(20 - field.size(), '\0');
    return field;
}

QByteArray RawBoxClient::request(const QByteArray& code, const QByteArray& content) {
    return headerField(code + ',' + QByteArray::number(content.size())) + content;
}

bool RawBoxClient::connectToBox(int timeoutMs) {
    m_socket.connectToHost(QHostAddress::LocalHost, m_port);
    return m_socket.waitForConnected(timeoutMs);
}

void RawBoxClient::send(const QByteArray& bytes) {
    m_socket.write(bytes);
    m_socket.waitForBytesWritten(3000);
}

RawReply RawBoxClient::readReply(int timeoutMs) {
    RawReply reply;
    while (true) {
        // Bytes already buffered are taken before waiting, since waitForReadyRead() only reports
        // new ones. It returns false both on a close and on a time-out; the socket state tells
        // them apart.
        if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(timeoutMs)) {
            reply.bytes += m_socket.readAll();
            reply.closedByBox = m_socket.state() == QAbstractSocket::UnconnectedState;
            return reply;
        }
        const QByteArray chunk = m_socket.readAll();
        if (!chunk.isEmpty()) {
            reply.bytes += chunk;
            ++reply.reads;
        }
    }
}

void RawBoxClient::disconnect() {
    m_socket.abort();
}

RawReply RawBoxClient::exchange(quint16 port, const QByteArray& code, const QByteArray& content,
                                int timeoutMs) {
    RawBoxClient client(port);
    if (!client.connectToBox())
        return {};
    client.send(request(code, content));
    return client.readReply(timeoutMs);
}

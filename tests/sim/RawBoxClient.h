#pragma once

#include <QByteArray>
#include <QString>
#include <QTcpSocket>

// What a plain TCP client received from the box.
struct RawReply {
    QByteArray bytes;         // everything, header included
    bool closedByBox = false; // the box closed; false after the time-out
    int reads = 0;            // how many separate reads brought the bytes

    QByteArray header() const { return bytes.left(20); }
    QByteArray body() const { return bytes.mid(20); }
    QString code() const;
    QString size() const;
    QString event() const;
    QString text() const { return QString::fromLatin1(body()); }
    // Values of the body's "key:value" lines with this key, in order.
    QStringList values(const QString& key) const;
    QString value(const QString& key) const { return values(key).value(0); }
};

// A test's own client of the box: a bare QTcpSocket, no device link.
class RawBoxClient {
public:
    explicit RawBoxClient(quint16 port);

    // The 20-byte request header field: zero-padded, or cut at 20.
    static QByteArray headerField(const QByteArray& text);
    // Header "code,length" for the content, then the content.
    static QByteArray request(const QByteArray& code, const QByteArray& content = {});

    bool connectToBox(int timeoutMs = 3000);
    void send(const QByteArray& bytes);
    // Reads until the box closes or nothing arrives for `timeoutMs`.
    RawReply readReply(int timeoutMs = 5000);
    void disconnect();
    QTcpSocket& socket() { return m_socket; }

    // One whole exchange on a fresh connection.
    static RawReply exchange(quint16 port, const QByteArray& code, const QByteArray& content = {},
                             int timeoutMs = 5000);

private:
    quint16 m_port;
    QTcpSocket m_socket;
};

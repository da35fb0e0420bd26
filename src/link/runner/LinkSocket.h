#pragma once

#include "link/ZunoError.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

class QSocketNotifier;

// One non-blocking TCP connection to the box, driven by the event loop of the
// thread it lives on. A plain socket under socket notifiers rather than
// QTcpSocket, for two reasons: QTcpSocket reports a reset connection as a
// normal close, and it copies every byte through a buffer of its own before
// the caller sees it. Here reads land straight in the caller's buffer.
class LinkSocket : public QObject {
    Q_OBJECT
public:
    enum class ReadStatus { Data, WouldBlock, Closed, Reset };
    struct ReadResult {
        ReadStatus status;
        qint64 count = 0;
    };

    explicit LinkSocket(QObject* parent = nullptr);
    ~LinkSocket() override;

    // Resolves the host when it is not an address literal, then connects.
    // Ends in connected() or connectFailed() with code 61, 65 or 3.
    void connectToBox(const QString& host, quint16 port, int connectTimeoutMs);

    // Queues bytes for sending; returns at once.
    void write(const QByteArray& bytes);
    bool hasPendingWrites() const { return m_writeOffset < m_outgoing.size(); }

    // Reads what has arrived, up to maxSize bytes, straight into `into`.
    ReadResult read(char* into, qint64 maxSize);

    void close();

Q_SIGNALS:
    void connected();
    void connectFailed(const ZunoError& error);
    void readyRead();
    void bytesWritten(qint64 count);

private:
    void startConnect(const QHostAddress& address, quint16 port);
    bool openSocket(int family);
    short handshakeEvents() const;
    void finishConnect(short events);
    void failConnect(int errnoValue);
    void flushWrites();
    void setWriteNotifier(bool enabled);

    int m_fd = -1;
    bool m_connecting = false;
    // Counts connection attempts, so a name lookup that finishes after its
    // attempt was given up cannot start a connection for a later one.
    quint64 m_attempt = 0;
    // Made once and pointed at each new descriptor: creating a notifier
    // registers it with the event loop straight away, which costs a wake-up.
    QSocketNotifier* m_readNotifier;
    QSocketNotifier* m_writeNotifier;
    QTimer m_connectTimer;
    QString m_literalHost; // the last host text that parsed as an address
    QHostAddress m_literalAddress;
    QByteArray m_outgoing;
    qsizetype m_writeOffset = 0;
};

#pragma once

#include "ZunoError.h"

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
    void finishConnect();
    void failConnect(int errnoValue);
    void flushWrites();
    void setWriteNotifier(bool enabled);

    int m_fd = -1;
    bool m_connecting = false;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    QTimer m_connectTimer;
    QByteArray m_outgoing;
    qsizetype m_writeOffset = 0;
};

#pragma once

#include "sim/ReplyPlan.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <functional>

class QTcpSocket;

// One exchange on one accepted connection: reads the 20-byte header field
// and the content it announces, asks the responder for the reply and sends it
// the way the plan says. Emits finished() once, when the connection is gone.
class BoxConnection : public QObject {
    Q_OBJECT
public:
    using Responder =
        std::function<ReplyPlan(const QByteArray& headerField, const QByteArray& content)>;

    // A client that has not sent its whole request after this long is dropped,
    // so that it cannot hold the box.
    static constexpr int kRequestTimeoutMs = 30000;
    // Requests announcing more content than this are dropped unread.
    static constexpr qint64 kMaxContent = 256 * 1024 * 1024;

    BoxConnection(QTcpSocket* socket, Responder responder, QObject* parent = nullptr);

    void start();
    // Sends a reply held back by a hold fault; nothing when none is held.
    void release();
    // Ends the exchange with a TCP reset, as a box losing power does.
    void resetNow() { resetConnection(); }

signals:
    void finished();

private:
    void readRequest();
    void send(const ReplyPlan& plan);
    void dripNextByte();
    void endIfWritten();
    bool writeGenerated();
    // Bytes that may go out before the pause; all of `wanted` without one.
    qint64 beforePause(qint64 wanted) const;
    bool flood();
    void resetConnection();
    void finish();

    QTcpSocket* m_socket;
    Responder m_responder;
    QByteArray m_request;
    qint64 m_contentLength = -1; // known once the header field is in
    bool m_replying = false;
    bool m_ending = false;
    bool m_finished = false;
    bool m_held = false;
    // Paused: the stream offset (header included) it waits at, or -1.
    qint64 m_pauseAt = -1;
    ReplyPlan m_plan;
    qsizetype m_dripped = 0;
    qint64 m_generatedSent = 0;
    qint64 m_flooded = 0;
    QTimer m_requestTimer;
    QTimer m_dripTimer;
};

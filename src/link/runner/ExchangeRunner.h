#pragma once

#include "Exchange.h"
#include "LinkSocket.h"

#include <QObject>
#include <QTimer>

// Runs one exchange on the link thread: connect, write the request, read the
// 20-byte reply header and then the body until the box closes.
class ExchangeRunner : public QObject {
    Q_OBJECT
public:
    ExchangeRunner(const Exchange& exchange, QObject* parent = nullptr);

    void start();
    const ExchangeOutcome& outcome() const { return m_outcome; }

Q_SIGNALS:
    void finished();

private:
    void onConnected();
    void onReadyRead();
    bool readHeader();
    bool readBody();
    void onHeader();
    void onPeerClosed(bool reset);
    void onSilence();
    void finish(ExchangeOutcome outcome);
    void restartSilenceTimer();

    const Exchange& m_exchange;
    LinkSocket m_connection;
    QTimer m_silenceTimer;
    QByteArray m_header;
    qsizetype m_headerUsed = 0;
    bool m_headerDone = false;
    QString m_replyCode;
    qint64 m_announced = -1;
    QByteArray m_body;
    qsizetype m_bodyUsed = 0;
    bool m_finished = false;
    ExchangeOutcome m_outcome;
};

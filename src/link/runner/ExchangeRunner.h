#pragma once

#include "link/runner/Exchange.h"
#include "link/runner/LinkSocket.h"
#include "link/runner/ReplyReader.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Runs exchanges on the link thread, one at a time: connect, write the
// request, read the 20-byte reply header and then the body until the box
// closes. One runner serves every exchange, so its socket, notifiers and
// timers are set up once rather than per exchange.
class ExchangeRunner : public QObject {
    Q_OBJECT
public:
    explicit ExchangeRunner(QObject* parent = nullptr);

    // Starts the exchange; it must stay valid until finished() is emitted.
    void start(const Exchange& exchange);
    // The outcome of the exchange that has just finished.
    ExchangeOutcome takeOutcome() { return std::move(m_outcome); }

Q_SIGNALS:
    void finished();

private:
    void onConnected();
    void onReadyRead();
    void onHeader();
    void onSilenceTimer();
    void onDeadline();
    // (Re)arms the deadline for what is left of m_deadlineMs.
    void armDeadline();
    void finish(ExchangeOutcome outcome);
    void noteActivity();
    void cancelled(quint64 serial);

    const Exchange* m_exchange = nullptr;
    LinkSocket m_connection;
    // Armed once per exchange and re-armed only when it fires early: moving
    // a timer on every read would cost more than the read.
    QTimer m_silenceTimer;
    QElapsedTimer m_sinceActivity;
    // The overall deadline, from the connection on; the announced size
    // extends it once the header is in.
    QTimer m_deadlineTimer;
    QElapsedTimer m_sinceConnected;
    qint64 m_deadlineMs = 0;
    ReplyReader m_reader;
    bool m_finished = true;
    // Counts exchanges, so a cancel posted for one ends no later one.
    quint64 m_serial = 0;
    ExchangeOutcome m_outcome;
};

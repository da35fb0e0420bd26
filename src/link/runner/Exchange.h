#pragma once

#include "link/ZunoError.h"
#include "link/runner/ExchangeCancel.h"
#include "link/runner/ReplyLimit.h"
#include "link/runner/ReplySink.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// Where a completion runs: on the link thread, or queued to the GUI thread.
enum class Delivery { LinkThread, GuiThread };

using RawCompletion = std::function<void(std::optional<QByteArray> body, OptionalError error)>;

// The reply fields a command object keeps from the last header it received.
// Written on the link thread, read by the command from any thread.
class ReplyState {
public:
    struct Fields {
        QString recvCode;
        QString recvSize;
        QString recvEvent;
    };
    Fields fields() const {
        QMutexLocker lock(&m_mutex);
        return m_fields;
    }
    void setFields(Fields fields) {
        QMutexLocker lock(&m_mutex);
        m_fields = std::move(fields);
    }

private:
    mutable QMutex m_mutex;
    Fields m_fields;
};

// One exchange with the box, captured whole when a command starts it: later
// calls on the same command object cannot change or drop it.
struct Exchange {
    QString host;
    quint16 port = 11000;
    QByteArray headerText;
    QByteArray content;
    bool contentIsText = true;
    // The content carries a secret: it stays out of logs and notifications.
    bool contentIsSecret = false;
    int connectTimeoutMs = 3000;
    int silenceTimeoutMs = 30000;
    // The whole exchange, from the connection on, ends by this time plus the
    // time the announced body and the content take at ExchangeDeadline's
    // floor rate, however slowly the bytes keep coming.
    qint64 deadlineMs = 60000;
    // The most body bytes this command takes (error replies: at most kText).
    qint64 maxReplyBytes = ReplyLimit::kText;
    // With a sink, a success body goes there as it is read (the completion
    // then gets no body) and maxReplyBytes bounds it as a whole.
    std::shared_ptr<ReplySink> sink;
    // Ends the exchange on request, from any thread.
    std::shared_ptr<ExchangeCancel> cancel;
    RawCompletion completion;
    Delivery delivery = Delivery::LinkThread;
    std::shared_ptr<ReplyState> replyState;
};

// How an exchange ended, before delivery.
struct ExchangeOutcome {
    std::optional<QByteArray> body;
    OptionalError error;
};

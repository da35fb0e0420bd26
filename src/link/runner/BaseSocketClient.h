#pragma once

#include "link/runner/Exchange.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <mutex>
#include <optional>
#include <variant>

// A request's content: nothing, text (sent as ASCII) or raw bytes.
using SocketContent = std::variant<std::monostate, QString, QByteArray>;

// Base of every command: runs one exchange with the box through the request
// gate. Subclasses supply the request code and content and convert the reply.
class BaseSocketClient {
public:
    virtual ~BaseSocketClient() = default;
    BaseSocketClient(const BaseSocketClient&) = delete;
    BaseSocketClient& operator=(const BaseSocketClient&) = delete;

    // Runs one exchange; the completion receives (body or nothing, error or
    // nothing). The request is captured now, so a later call on the same
    // object queues a second exchange and both completions are called.
    // Without a box address the completion runs at once on this thread.
    void startRemoteSocket(RawCompletion completion, Delivery delivery = Delivery::LinkThread);
    // The same with the success body handed to `sink` as it is read (on the
    // link thread) instead of kept; the completion then gets no body, and
    // only ReplyLimit::kStream bounds the body. The sink is settled (see
    // ReplySink) before the completion runs, also when no exchange starts.
    void startRemoteSocket(std::shared_ptr<ReplySink> sink, RawCompletion completion,
                           Delivery delivery = Delivery::LinkThread);

    // "code,length" of the prepared request; empty when nothing is prepared.
    virtual QString createSocketHeader() const;
    virtual SocketContent createSocketContent() const;

    // Reply fields of the last header this command received.
    QString recvCode() const { return m_reply->fields().recvCode; }
    QString recvSize() const { return m_reply->fields().recvSize; }
    QString recvEvent() const { return m_reply->fields().recvEvent; }

    bool isRunningAPI() const { return m_isRunningAPI.load(); }
    void setIsRunningAPI(bool running) { m_isRunningAPI.store(running); }
    // Sets the running mark unless it is set already; true when this call set it.
    bool markRunningAPI() {
        bool expected = false;
        return m_isRunningAPI.compare_exchange_strong(expected, true);
    }

    static constexpr int kDefaultSilenceTimeoutMs = 30000;
    static constexpr int kConnectTimeoutMs = 3000;

protected:
    BaseSocketClient() = default;

    // Prepares code and content and starts the exchange as one step, so two
    // threads using the same command cannot mix their requests.
    void startWith(const QString& code, const SocketContent& content, RawCompletion completion,
                   Delivery delivery = Delivery::LinkThread);
    void startWith(const QString& code, const SocketContent& content,
                   std::shared_ptr<ReplySink> sink, RawCompletion completion,
                   Delivery delivery = Delivery::LinkThread);

    // "Not Suppert" for a command number the brand table lacks; its code is
    // the kept reply code's value.
    ZunoError notSupportedError() const;

    // Commands whose content carries a secret keep it out of the log.
    virtual bool logsContent() const { return true; }
    // Commands that legitimately wait long for the box (firmware) raise it.
    virtual int silenceTimeoutMs() const { return kDefaultSilenceTimeoutMs; }
    // The largest reply body the prepared request may bring (ReplyLimit);
    // text unless the command fetches frames or files.
    virtual qint64 maxReplyBytes() const { return ReplyLimit::kText; }

    QString socketCMDCode;
    SocketContent socketCMD;

private:
    mutable std::recursive_mutex m_prepare;
    std::shared_ptr<ReplyState> m_reply = std::make_shared<ReplyState>();
    std::atomic<bool> m_isRunningAPI{false};
};

// Converts a reply body to text; an empty body decodes as empty text.
QString bodyText(const std::optional<QByteArray>& body);
QString bodyTextUtf8(const std::optional<QByteArray>& body);

// The inner completion of commands whose result is the reply text (ASCII):
// errors pass unchanged, a body becomes (text, nothing).
RawCompletion replyTextCompletion(std::function<void(std::optional<QString>, OptionalError)> done);

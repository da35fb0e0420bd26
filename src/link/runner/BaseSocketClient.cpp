#include "link/runner/BaseSocketClient.h"

#include "base/ZUNODefaults.h"
#include "link/runner/BoxEndpoint.h"
#include "link/runner/ExchangeDeadline.h"
#include "link/runner/LinkLog.h"
#include "link/runner/SocketSemaphore.h"
#include "wire/NumberText.h"
#include "wire/WireFormat.h"

// Has to match the bytes sent: toLatin1 gives one byte per UTF-16 unit, so a five-unit text counts
// 5; no content counts 0.
static qsizetype contentLength(const SocketContent& content) {
    if (const auto* text = std::get_if<QString>(&content))
        return text->size();
    if (const auto* bytes = std::get_if<QByteArray>(&content))
        return bytes->size();
    return 0;
}

QString BaseSocketClient::createSocketHeader() const {
    // The mutex must be recursive: startRemoteSocket, and often startWith above it, already holds
    // it on this thread.
    std::lock_guard lock(m_prepare);
    if (socketCMDCode.isEmpty())
        return {};
    // Code "12" with content "a,b" gives "12,3".
    return QStringLiteral("%1,%2").arg(socketCMDCode).arg(contentLength(socketCMD));
}

SocketContent BaseSocketClient::createSocketContent() const {
    std::lock_guard lock(m_prepare);
    return socketCMD;
}

void BaseSocketClient::startWith(const QString& code, const SocketContent& content,
                                 RawCompletion completion, Delivery delivery) {
    startWith(code, content, nullptr, std::move(completion), delivery);
}

void BaseSocketClient::startWith(const QString& code, const SocketContent& content,
                                 std::shared_ptr<ReplySink> sink, RawCompletion completion,
                                 Delivery delivery) {
    std::lock_guard lock(m_prepare);
    socketCMDCode = code;
    socketCMD = content;
    startRemoteSocket(std::move(sink), std::move(completion), delivery);
}

void BaseSocketClient::startRemoteSocket(RawCompletion completion, Delivery delivery) {
    startRemoteSocket(nullptr, std::move(completion), delivery);
}

void BaseSocketClient::startRemoteSocket(std::shared_ptr<ReplySink> sink, RawCompletion completion,
                                         Delivery delivery) {
    Exchange exchange;
    {
        std::lock_guard lock(m_prepare);
        exchange.maxReplyBytes = sink ? ReplyLimit::kStream : maxReplyBytes();
        exchange.headerText = createSocketHeader().toLatin1();
        const SocketContent content = createSocketContent();
        QString logContent;
        if (const auto* text = std::get_if<QString>(&content)) {
            exchange.content = text->toLatin1();
            exchange.contentIsText = true;
            logContent = *text;
        } else if (const auto* bytes = std::get_if<QByteArray>(&content)) {
            exchange.content = *bytes;
            exchange.contentIsText = false;
            logContent = QStringLiteral("<%1 bytes>").arg(bytes->size());
        }
        if (!logsContent()) {
            logContent.clear();
            exchange.contentIsSecret = true;
        }
        qCInfo(lcLink).noquote() << QStringLiteral("-=-sent:%1,%2")
                                        .arg(QString::fromLatin1(exchange.headerText), logContent);
    }

    const QString address = ZUNODefaults::ipAddress();
    const std::optional<BoxEndpoint> endpoint = BoxEndpoint::parse(address);
    if (!endpoint) {
        if (sink)
            sink->abort();
        if (completion)
            completion(std::nullopt,
                       ZunoError{ZunoErrorCode::NoIpAddress, QStringLiteral("No IP address")});
        return;
    }

    exchange.host = endpoint->host;
    exchange.port = endpoint->port;
    exchange.connectTimeoutMs = kConnectTimeoutMs;
    exchange.silenceTimeoutMs = silenceTimeoutMs();
    exchange.deadlineMs = ExchangeDeadline::fixedPartMs(exchange.silenceTimeoutMs);
    if (sink)
        exchange.cancel = sink->cancel();
    exchange.sink = std::move(sink);
    exchange.completion = std::move(completion);
    exchange.delivery = delivery;
    exchange.replyState = m_reply;
    SocketSemaphore::sharedInstance()->enqueue(std::move(exchange));
}

ZunoError BaseSocketClient::notSupportedError() const {
    return ZunoError::tableMiss(NumberText::integerValue(recvCode()));
}

QString bodyText(const std::optional<QByteArray>& body) {
    return body ? QString::fromLatin1(*body) : QStringLiteral("");
}

QString bodyTextUtf8(const std::optional<QByteArray>& body) {
    // Invalid UTF-8 becomes replacement characters, not an error.
    return body ? QString::fromUtf8(*body) : QStringLiteral("");
}

RawCompletion replyTextCompletion(std::function<void(std::optional<QString>, OptionalError)> done) {
    // The callback is called unchecked, so it must hold a function. A success without a body, as
    // with a sink, still yields text, so a missing result means an error.
    return [done = std::move(done)](std::optional<QByteArray> body, OptionalError error) {
        if (error)
            done(std::nullopt, error);
        else
            done(bodyText(body), std::nullopt);
    };
}

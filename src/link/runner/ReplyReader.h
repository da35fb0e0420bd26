#pragma once

#include "link/runner/Exchange.h"
#include "link/runner/ReplySink.h"
#include "wire/WireFormat.h"

#include <QByteArray>
#include <optional>

// The reading of one reply, as a pure state machine over the bytes that
// arrive: the 20-byte header, then the body up to the command's ceiling, then
// the outcome once the box closes. It owns the buffer the bytes are read
// into, so the runner's socket reads land straight in it; it knows nothing of
// sockets, threads or notifications.
//
// With a sink, a success body is not kept: it is read a piece at a time into
// one fixed buffer and handed to the sink whenever the buffer is full and at
// the close. Error replies are still read whole (they are a message).
class ReplyReader {
public:
    enum class Step {
        More,       // keep reading
        HeaderDone, // a box reply header has just been accepted; keep reading
        Finished,   // the outcome is decided (outcome() has it): read no further
    };

    explicit ReplyReader(qint64 maxReplyBytes = ReplyLimit::kText, ReplySink* sink = nullptr);

    // Where the next read lands and how many bytes fit there (at least 1).
    struct Room {
        char* data;
        qint64 size;
    };
    Room room();
    // `count` bytes were read into the last room().
    Step received(qint64 count);
    // The peer closed the connection, cleanly or with a reset.
    void closed(bool reset);

    bool headerDone() const { return m_headerDone; }
    const WireFormat::ReplyHeader& header() const { return m_reply; }
    long replyCode() const { return m_code; }
    qint64 bodySize() const { return m_bodyUsed; }
    bool isFinished() const { return m_outcome.has_value(); }
    // Once finished: the body (none when empty; always none when streamed)
    // or the error; taken once.
    ExchangeOutcome takeOutcome();
    // The exchange is over: a sink not yet committed is aborted. Idempotent.
    void settleSink();

private:
    Step onHeader();
    void finishTooLarge();
    void finishWith(const ZunoError& error);
    bool flushChunk();

    qint64 m_maxReplyBytes;
    qint64 m_limit;
    QByteArray m_header;
    qsizetype m_headerUsed = 0;
    bool m_headerDone = false;
    WireFormat::ReplyHeader m_reply;
    long m_code = 0;
    qint64 m_announced = -1;
    QByteArray m_body;
    qint64 m_bodyUsed = 0;
    std::optional<ExchangeOutcome> m_outcome;
    ReplySink* m_sink = nullptr;
    bool m_streaming = false; // the body goes to m_sink; m_body is the chunk
    bool m_sinkSettled = false;
    qint64 m_chunkUsed = 0;
};

#include "link/runner/ReplyReader.h"

#include "link/runner/ReplyLimit.h"
#include "wire/NumberText.h"

// Without this minimum a buffer that starts empty could not grow by doubling.
static constexpr qint64 kMinGrowth = qint64(64) << 10;

namespace {
// A thread reads one reply after another (the link thread). The buffer of
// the last body held in memory is kept and taken again for the next reply
// once its receiver has let it go: a large body then costs no fresh pages,
// which the kernel would otherwise fault in and zero on every exchange. A
// body still held elsewhere is never written; larger ones are not kept.
constexpr qint64 kMaxSpare = qint64(32) << 20;
thread_local QByteArray t_spare;

QByteArray bufferFor(qint64 size) {
    if (t_spare.isDetached() && t_spare.capacity() >= size)
        return std::move(t_spare);
    t_spare = QByteArray(); // held elsewhere or too small: let it go
    return QByteArray();
}
} // namespace

ReplyReader::ReplyReader(qint64 maxReplyBytes, ReplySink* sink)
    : m_maxReplyBytes(std::max<qint64>(maxReplyBytes, 0))
    , m_limit(m_maxReplyBytes)
    , m_header(WireFormat::kHeaderSize, '\0')
    , m_sink(sink) {}

// The room is never empty while the reply is unfinished: a full header has moved on to the body, a
// full chunk has been flushed, and a full body buffer grows here. With no announced size and a 4
// MiB ceiling it grows to 64 KiB, 128 KiB and so on up to 4 MiB, then to 4 MiB plus one byte.
ReplyReader::Room ReplyReader::room() {
    if (!m_headerDone)
        return {m_header.data() + m_headerUsed, WireFormat::kHeaderSize - m_headerUsed};
    if (m_streaming)
        return {m_body.data() + m_chunkUsed, m_body.size() - m_chunkUsed};
    // One byte past the ceiling is room enough to see it passed.
    if (m_bodyUsed == m_body.size())
        m_body.resize(std::min<qint64>(std::max<qint64>(m_body.size() * 2, m_bodyUsed + kMinGrowth),
                                       m_limit + 1));
    return {m_body.data() + m_bodyUsed, m_body.size() - m_bodyUsed};
}

ReplyReader::Step ReplyReader::received(qint64 count) {
    if (isFinished() || count <= 0)
        return isFinished() ? Step::Finished : Step::More;
    if (!m_headerDone) {
        m_headerUsed += count;
        return m_headerUsed == WireFormat::kHeaderSize ? onHeader() : Step::More;
    }
    // The ceiling is checked before the chunk is flushed, so the piece that passes it never
    // reaches the sink.
    m_bodyUsed += count;
    if (m_bodyUsed > m_limit) {
        finishTooLarge();
        return Step::Finished;
    }
    if (m_streaming) {
        m_chunkUsed += count;
        if (m_chunkUsed == m_body.size() && !flushChunk())
            return Step::Finished;
    }
    return Step::More;
}

bool ReplyReader::flushChunk() {
    if (m_chunkUsed == 0)
        return true;
    const OptionalError error = m_sink->append(m_body.constData(), m_chunkUsed);
    // The chunk counts as empty even when the sink reports an error; the bytes are not offered
    // twice.
    m_chunkUsed = 0;
    if (error) {
        finishWith(*error);
        return false;
    }
    return true;
}

ReplyReader::Step ReplyReader::onHeader() {
    m_headerDone = true;
    m_reply = WireFormat::parseReplyHeader(m_header);
    // Whatever else answers on the port must not pass for a success: it is
    // refused before a byte of its body is read or a field of it kept.
    if (!WireFormat::isBoxReplyCode(m_reply.code)) {
        m_outcome = ExchangeOutcome{std::nullopt,
                                    ZunoError{ZunoErrorCode::NotABoxReply,
                                              QStringLiteral("The reply is not from a ZUNO box.")}};
        return Step::Finished;
    }
    m_code = NumberText::integerValue(m_reply.code);
    const bool errorReply =
        m_code >= ZunoErrorCode::BoxError && m_code <= ZunoErrorCode::BoxUnknownError;
    // An error reply's body is at most a message, whatever the command.
    m_limit = errorReply ? std::min(m_maxReplyBytes, ReplyLimit::kText) : m_maxReplyBytes;
    m_announced = WireFormat::announcedSize(m_reply.size);
    if (m_announced > m_limit) {
        finishTooLarge();
        return Step::Finished;
    }
    if (m_sink && !errorReply) {
        if (const OptionalError refused = m_sink->begin(m_announced)) {
            finishWith(*refused);
            return Step::Finished;
        }
        m_streaming = true;
        m_body.resize(ReplyLimit::kStreamChunk);
        return Step::HeaderDone;
    }
    if (m_announced >= 0) {
        const qint64 size = std::min(m_announced, ReplyLimit::kMaxInitialReservation) + 1;
        m_body = bufferFor(size);
        m_body.resize(size);
    }
    return Step::HeaderDone;
}

void ReplyReader::finishTooLarge() {
    finishWith(
        ZunoError{ZunoErrorCode::ReplyTooLarge,
                  QStringLiteral("The reply is too large (more than %1 bytes).").arg(m_limit)});
}

// Drops a partly read body and aborts the sink, so a failed reply leaves no data behind in the
// reader.
void ReplyReader::finishWith(const ZunoError& error) {
    m_body = QByteArray();
    m_outcome = ExchangeOutcome{std::nullopt, error};
    settleSink();
}

void ReplyReader::settleSink() {
    if (!m_sink || m_sinkSettled)
        return;
    // Set before the call, so abort() runs at most once.
    m_sinkSettled = true;
    m_sink->abort();
}

void ReplyReader::closed(bool reset) {
    if (isFinished())
        return;
    if (!m_headerDone) {
        finishWith(ZunoError{ZunoErrorCode::NoResponse, QStringLiteral("No response.")});
        return;
    }
    // What is left in the chunk goes to the sink before the reply is judged.
    if (m_streaming && !flushChunk())
        return;
    if (!m_streaming)
        m_body.truncate(m_bodyUsed);

    switch (m_code) {
    case ZunoErrorCode::BoxError:
        finishWith(ZunoError{ZunoErrorCode::BoxError, QString::fromLatin1(m_body)});
        return;
    case ZunoErrorCode::NotSupported:
        finishWith(ZunoError{ZunoErrorCode::NotSupported, QStringLiteral("Command Not Support")});
        return;
    case ZunoErrorCode::BoxUnknownError:
        finishWith(ZunoError{ZunoErrorCode::BoxUnknownError, QStringLiteral("Unknown Error")});
        return;
    default:
        break;
    }

    // Some network stacks end every connection with a reset; once the
    // announced body is in, the reply is whole however the box closed.
    const bool wholeBody = m_announced >= 0 && m_bodyUsed >= m_announced;
    if (reset && !wholeBody) {
        finishWith(ZunoError{ZunoErrorCode::ConnectionBroken,
                             QStringLiteral("The connection to the box broke after %1 bytes of the "
                                            "reply.")
                                 .arg(m_bodyUsed)});
        return;
    }
    if (m_announced >= 0 && m_bodyUsed < m_announced) {
        finishWith(ZunoError{ZunoErrorCode::ReplyCutShort,
                             QStringLiteral("The reply was cut short: %1 of %2 bytes.")
                                 .arg(m_bodyUsed)
                                 .arg(m_announced)});
        return;
    }
    if (m_streaming) {
        // A sink whose commit fails has cleaned up itself: not aborted.
        m_sinkSettled = true;
        m_body = QByteArray();
        m_outcome = ExchangeOutcome{std::nullopt, m_sink->commit(m_bodyUsed)};
        return;
    }
    if (m_body.isEmpty()) {
        m_outcome = ExchangeOutcome{std::nullopt, std::nullopt};
        return;
    }
    if (m_body.capacity() <= kMaxSpare)
        t_spare = m_body; // shared until the receiver lets it go
    m_outcome = ExchangeOutcome{std::move(m_body), std::nullopt};
}

// The outcome is moved out but m_outcome stays set, so isFinished() remains true afterwards.
// Before the end this gives an empty outcome.
ExchangeOutcome ReplyReader::takeOutcome() {
    return m_outcome ? std::move(*m_outcome) : ExchangeOutcome{};
}

// The reply reading with a sink, checked against a buffered read of the same
// bytes: the sink must see exactly the body the buffered read keeps, in
// bounded pieces and in order, and hear exactly once how the exchange ended.
// Byte 0 picks the ceiling (bits 0-2), how the sink fails (bits 3-4), how much
// filler follows the input so the body crosses whole stream chunks (bits 5-6)
// and how the connection ends (bit 7); byte 1 seeds the chunk sizes; the rest
// is what the box sends, as in fuzz_reply_stream.
#include "FuzzRequire.h"
#include "link/runner/ReplyReader.h"
#include "wire/NumberText.h"

#include <QByteArray>
#include <cstdint>
#include <cstring>

namespace {

constexpr qint64 kCeilings[] = {
    0, 1, 16, 100, 4096, ReplyLimit::kText, ReplyLimit::kFrame, ReplyLimit::kStream};
constexpr qint64 kChunk = ReplyLimit::kStreamChunk;
constexpr qint64 kFillers[] = {0, kChunk - 64, kChunk, 2 * kChunk - 64};

enum class SinkFault { None, Begin, Append, Commit };

// Records every call and checks their order as they come.
class CheckingSink : public ReplySink {
public:
    explicit CheckingSink(SinkFault fault)
        : m_fault(fault) {}

    OptionalError begin(qint64 announcedSize) override {
        require(begins == 0 && !ended());
        ++begins;
        announced = announcedSize;
        if (m_fault == SinkFault::Begin)
            return failure();
        return std::nullopt;
    }
    OptionalError append(const char* data, qint64 size) override {
        require(begins == 1 && !ended() && !failed);
        require(size > 0 && size <= ReplyLimit::kStreamChunk);
        bytes.append(data, qsizetype(size));
        if (m_fault == SinkFault::Append)
            return failure();
        return std::nullopt;
    }
    OptionalError commit(qint64 bodySize) override {
        require(begins == 1 && !ended() && !failed);
        ++commits;
        committedSize = bodySize;
        if (m_fault == SinkFault::Commit)
            return failure();
        return std::nullopt;
    }
    void abort() override {
        require(!ended());
        ++aborts;
    }

    bool ended() const { return commits + aborts > 0; }

    int begins = 0;
    int commits = 0;
    int aborts = 0;
    bool failed = false; // the sink returned an error
    qint64 announced = -2;
    qint64 committedSize = -1;
    QByteArray bytes;

private:
    OptionalError failure() {
        failed = true;
        return ZunoError{ZunoErrorCode::SinkFailed, QStringLiteral("sink fault")};
    }

    SinkFault m_fault;
};

// Feeds `stream` in chunks drawn from `seed`, as the socket would, then the
// close; returns how many bytes the reader took.
qint64 feed(ReplyReader& reader, const QByteArray& stream, uint32_t seed, bool reset,
            CheckingSink* sink) {
    qint64 fed = 0;
    while (fed < stream.size() && !reader.isFinished()) {
        const ReplyReader::Room room = reader.room();
        require(room.size >= 1);
        seed = seed * 1103515245u + 12345u;
        // Mostly small reads, now and then one that fills the room.
        const qint64 wanted = (seed >> 8) % 4 == 0 ? room.size : qint64(1 + (seed >> 16) % 64);
        const qint64 chunk = std::min({wanted, room.size, stream.size() - fed});
        std::memcpy(room.data, stream.constData() + fed, size_t(chunk));
        fed += chunk;
        const ReplyReader::Step step = reader.received(chunk);
        require((step == ReplyReader::Step::Finished) == reader.isFinished());
        // The sink hears how it ended only once the reader has finished.
        if (sink && !reader.isFinished())
            require(!sink->ended());
    }
    reader.closed(reset);
    require(reader.isFinished());
    return fed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const qint64 ceiling = kCeilings[data[0] % std::size(kCeilings)];
    const auto fault = SinkFault((data[0] >> 3) & 3);
    const qint64 filler = kFillers[(data[0] >> 5) & 3];
    const bool reset = data[0] & 0x80;
    const uint32_t seed = data[1] | 1u;

    QByteArray stream(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    if (stream.size() >= 20 && filler > 0) {
        // The input's own body repeated, so the filler is fuzzer-chosen too.
        const QByteArray pattern = stream.size() > 20 ? stream.mid(20) : QByteArray("x");
        const qsizetype body = stream.size() - 20;
        const QByteArray cycle =
            pattern.mid(body % pattern.size()) + pattern.left(body % pattern.size());
        stream += cycle.repeated(qsizetype(filler / cycle.size() + 1)).left(qsizetype(filler));
    }

    ReplyReader buffered(ceiling);
    const qint64 bufferedFed = feed(buffered, stream, seed, reset, nullptr);
    const ExchangeOutcome plain = buffered.takeOutcome();

    CheckingSink sink(fault);
    ReplyReader streamed(ceiling, &sink);
    const qint64 streamedFed = feed(streamed, stream, seed, reset, &sink);
    const int commitsBeforeSettle = sink.commits;
    streamed.settleSink();
    streamed.settleSink();
    const ExchangeOutcome outcome = streamed.takeOutcome();

    // Exactly one ending, whatever happened; settling adds only a missing
    // abort, never a second ending or a commit.
    require(sink.commits + sink.aborts == 1);
    require(sink.commits == commitsBeforeSettle);
    // A streamed body is never handed back.
    require(!outcome.body);
    // A failure never reports a commit, unless the commit itself failed.
    if (outcome.error && !(fault == SinkFault::Commit && sink.failed))
        require(sink.commits == 0);
    if (!outcome.error)
        require(sink.commits == 1 && !sink.failed);

    // The sink is begun only for a box reply that is not an error reply and
    // fits the ceiling, with the header's size.
    if (sink.begins) {
        require(streamed.headerDone());
        const long code = NumberText::integerValue(streamed.header().code);
        require(code < ZunoErrorCode::BoxError || code > ZunoErrorCode::BoxUnknownError);
        require(sink.announced == WireFormat::announcedSize(streamed.header().size));
        require(sink.announced <= ceiling);
    }

    // Whatever it received is the body as sent, from its first byte, within
    // the ceiling; a commit reports every byte appended.
    require(sink.bytes.size() <= ceiling);
    if (!sink.bytes.isEmpty())
        require(sink.bytes == stream.mid(20, sink.bytes.size()));
    if (sink.commits)
        require(sink.committedSize == sink.bytes.size());

    if (sink.failed) {
        // A sink's error ends the exchange with that very error.
        require(outcome.error && outcome.error->code == ZunoErrorCode::SinkFailed);
        return 0;
    }
    require(!outcome.error || outcome.error->code != ZunoErrorCode::SinkFailed);
    // A sink that did not fail changes nothing about the outcome: the same
    // error, or the same body.
    require(plain.error.has_value() == outcome.error.has_value());
    if (outcome.error) {
        require(plain.error->code == outcome.error->code);
        return 0;
    }
    const QByteArray expected = plain.body ? *plain.body : QByteArray();
    require(sink.bytes == expected);
    require(sink.bytes.size() == bufferedFed - 20 && streamedFed == bufferedFed);
    if (sink.announced >= 0)
        require(sink.bytes.size() >= sink.announced);
    return 0;
}

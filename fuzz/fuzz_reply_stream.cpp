// The runner's reply reading as the socket feeds it: header, body, ceiling and
// the close, with the bytes arriving in chunks the fuzzer chooses. Byte 0
// picks the ceiling and how the connection ends, byte 1 seeds the chunk
// sizes; the rest is what the box sends.
#include "FuzzRequire.h"
#include "link/runner/ReplyReader.h"
#include "wire/NumberText.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr qint64 kCeilings[] = {
    0, 1, 16, 100, 4096, ReplyLimit::kText, ReplyLimit::kFrame, ReplyLimit::kFile};

bool knownError(long code) {
    for (long known :
         {ZunoErrorCode::NoResponse, ZunoErrorCode::ConnectionBroken, ZunoErrorCode::ReplyCutShort,
          ZunoErrorCode::ReplyTooLarge, ZunoErrorCode::NotABoxReply, ZunoErrorCode::BoxError,
          ZunoErrorCode::NotSupported, ZunoErrorCode::BoxUnknownError})
        if (code == known)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const qint64 ceiling = kCeilings[data[0] % std::size(kCeilings)];
    const bool reset = data[0] & 0x80;
    uint32_t chunkSeed = data[1] | 1u;
    const char* stream = reinterpret_cast<const char*>(data + 2);
    const qint64 streamSize = qint64(size - 2);

    ReplyReader reader(ceiling);
    qint64 fed = 0;
    while (fed < streamSize && !reader.isFinished()) {
        const ReplyReader::Room room = reader.room();
        require(room.size >= 1);
        chunkSeed = chunkSeed * 1103515245u + 12345u;
        const qint64 chunk =
            std::min({qint64(1 + (chunkSeed >> 16) % 64), room.size, streamSize - fed});
        std::memcpy(room.data, stream + fed, size_t(chunk));
        fed += chunk;
        const ReplyReader::Step step = reader.received(chunk);
        require((step == ReplyReader::Step::Finished) == reader.isFinished());
        if (step == ReplyReader::Step::HeaderDone)
            require(fed == 20 && WireFormat::isBoxReplyCode(reader.header().code));
    }
    reader.closed(reset);
    require(reader.isFinished());

    const ExchangeOutcome outcome = reader.takeOutcome();
    require(!(outcome.body && outcome.error));
    if (outcome.error) {
        require(knownError(outcome.error->code));
        if (outcome.error->code == ZunoErrorCode::NotABoxReply)
            require(!WireFormat::isBoxReplyCode(reader.header().code));
        return 0;
    }
    // A success: a box reply that is no error reply, its body every byte
    // after the header and within the ceiling.
    require(reader.headerDone() && WireFormat::isBoxReplyCode(reader.header().code));
    const long code = NumberText::integerValue(reader.header().code);
    require(code < 2002 || code > 2004);
    const qint64 bodySize = outcome.body ? outcome.body->size() : 0;
    require(bodySize <= ceiling && bodySize == fed - 20);
    if (outcome.body)
        require(std::memcmp(outcome.body->constData(), stream + 20, size_t(bodySize)) == 0);
    return 0;
}

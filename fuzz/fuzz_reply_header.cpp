// Reply and request headers as the box (or anything posing as it) sends them.
#include "wire/NumberText.h"
#include "wire/WireFormat.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArrayView header = bytes.first(std::min<qsizetype>(bytes.size(), 20));

    const WireFormat::ReplyHeader reply = WireFormat::parseReplyHeader(header);
    // Either all three fields or none.
    if (reply.code.isEmpty() && reply.size.isEmpty() && reply.event.isEmpty()) {
        // nothing to check
    } else if (reply.code.size() + reply.size.size() + reply.event.size() > 18) {
        std::abort();
    }
    (void)WireFormat::textBoolValue(reply.event);
    (void)NumberText::integerValue(reply.code);
    const qint64 announced = WireFormat::announcedSize(reply.size);
    if (announced < -1)
        std::abort();

    const WireFormat::RequestHeader request = WireFormat::parseRequestHeader(header);
    if (request.length < -1)
        std::abort();

    // What we build goes through the same parser unchanged.
    const QByteArray encoded = WireFormat::encodeReplyHeader("2001", "123", "1");
    const WireFormat::ReplyHeader again = WireFormat::parseReplyHeader(encoded);
    if (again.code != QLatin1String("2001") || again.size != QLatin1String("123") ||
        again.event != QLatin1String("1"))
        std::abort();

    const QByteArray field = WireFormat::encodeHeaderField(bytes);
    if (field.size() != WireFormat::kHeaderSize)
        std::abort();
    return 0;
}

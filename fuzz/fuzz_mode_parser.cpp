// Feeds arbitrary bodies to the shooting-mode parser.
#include "FuzzRequire.h"
#include "link/parse/BaseParse.h"
#include "link/parse/CameraModeParse.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ModelProperty mode = CameraModeParse(body).parseToModel();

    // No value can hold an item separator; a body that is not ASCII names nothing.
    for (const QString& value : {mode.expprogram(), mode.shutterspeed(), mode.drivemode()}) {
        require(!value.contains(QLatin1Char(',')));
        require(!value.contains(QLatin1Char('=')));
        if (!BaseParse::asciiText(body))
            require(value == ModelProperty::Unknown);
    }
    return 0;
}

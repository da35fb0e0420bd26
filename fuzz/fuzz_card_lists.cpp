// Feeds arbitrary reply bodies to the event list, file list and burst count
// parsers, and checks what must hold for every body.
#include "FuzzRequire.h"
#include "link/parse/BurstNumberParse.h"
#include "link/parse/CameraEventListParse.h"
#include "link/parse/CameraFileListParse.h"

#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype lines = body.count('\n') + 1;

    // One entry per line at most; an entry holds no line feed and at most
    // one comma (a three-field line).
    const QStringList events = CameraEventListParse::parse(body);
    require(events.size() <= lines);
    for (const QString& entry : events) {
        require(!entry.contains(QLatin1Char('\n')));
        require(entry.count(QLatin1Char(',')) <= 1);
    }

    // Nothing, or a non-empty list of lines without line feeds whose ends
    // are trimmed.
    const auto files = CameraFileListParse::parse(body);
    if (files) {
        require(!files->isEmpty() && files->size() <= lines);
        for (const QString& file : *files)
            require(!file.contains(QLatin1Char('\n')));
        require(!files->first().isEmpty() && !files->first().front().isSpace());
        require(!files->last().isEmpty() && !files->last().back().isSpace());
    } else {
        require(QString::fromLatin1(body).trimmed().isEmpty());
    }

    // Values only come from lines with a ':'.
    const BurstNumberParse::Values burst = BurstNumberParse::parse(body);
    if (!body.contains(':'))
        require(!burst.current && !burst.bottom && !burst.top);
    return 0;
}

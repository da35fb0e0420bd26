// Feeds arbitrary bodies to the network list parser and checks what must hold
// for every body: no listed name holds a field or line separator, and each
// record, written back as a list line, reads back as itself.
#include "FuzzRequire.h"
#include "link/parse/RouterListParse.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QList<RouterModel> routers = RouterListParse::parse(body);
    require(routers.size() <= body.count('\n') + 1);
    for (const RouterModel& router : routers) {
        require(!router.routerSSID().contains(u',') && !router.routerSSID().contains(u'\n'));
        const QByteArray line = router.routerSSID().toUtf8() + ',' +
                                QByteArray::number(router.encryptionen()) + ',' +
                                QByteArray::number(router.signalPower());
        const QList<RouterModel> again = RouterListParse::parse(line);
        require(again.size() == 1);
        require(again[0].routerSSID() == router.routerSSID());
        require(again[0].encryptionen() == router.encryptionen());
        require(again[0].signalPower() == router.signalPower());
        require(!router.isSaved() && !router.isOthers() && router.password().isEmpty());
    }
    return 0;
}

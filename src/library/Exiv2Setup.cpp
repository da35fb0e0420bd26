#include "library/Exiv2Setup.h"

#include <exiv2/exiv2.hpp>
#include <mutex>

namespace {

// The XMP toolkit may take the lock again from inside a locked call.
std::recursive_mutex& xmpMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

void lockXmp(void* data, bool lock) {
    auto* mutex = static_cast<std::recursive_mutex*>(data);
    if (lock)
        mutex->lock();
    else
        mutex->unlock();
}

} // namespace

namespace Exiv2Setup {

void prepare() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(lockXmp, &xmpMutex());
    });
}

} // namespace Exiv2Setup

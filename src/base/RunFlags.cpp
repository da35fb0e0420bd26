/*
 * Creates the one shared set of flags on first use.
 */
#include "base/RunFlags.h"

RunFlags& RunFlags::sharedInstance() {
    static RunFlags flags;
    return flags;
}

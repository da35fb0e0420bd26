#include "base/NotificationCenter.h"

NotificationCenter* NotificationCenter::sharedInstance() {
    // Never destroyed: posters on other threads may outlive static teardown.
    static NotificationCenter* center = new NotificationCenter;
    return center;
}

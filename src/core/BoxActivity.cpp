/*
 * Swaps the flag in one atomic step, so setting the same value emits nothing.
 */
#include "core/BoxActivity.h"

BoxActivity& BoxActivity::sharedInstance() {
    static BoxActivity activity;
    return activity;
}

void BoxActivity::setFirmwareUploading(bool uploading) {
    if (m_uploading.exchange(uploading) != uploading)
        Q_EMIT firmwareUploadingChanged(uploading);
}

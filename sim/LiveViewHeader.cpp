/*
 * Writes the seven fields left-aligned into fixed 8-byte slots of a NUL-filled buffer, so 640
 * becomes "640" followed by five NUL bytes.
 */
#include "sim/LiveViewHeader.h"

QByteArray LiveViewHeader::encode() const {
    QByteArray bytes(kSize, '\0');
    const int fields[] = {focusX,    focusY,     blockWidth, blockHeight,
                          viewWidth, viewHeight, focusStatus};
    for (int i = 0; i < 7; ++i) {
        const QByteArray digits = QByteArray::number(fields[i]).left(kFieldSize);
        bytes.replace(i * kFieldSize, digits.size(), digits);
    }
    return bytes;
}

/*
 * Cuts the fixed-width text header into numbers by field position and copies them into a focus
 * model. decode() checks the length once, which is what lets field() slice without checks of its
 * own.
 */
#include "frames/AfFrameHeader.h"

#include "wire/NumberText.h"

#include <QString>

namespace {

QString field(QByteArrayView bytes, qsizetype index) {
    // Latin-1 maps each byte to one character, so odd bytes cannot fail the conversion. Index 6
    // covers bytes 48 to 55.
    return QString::fromLatin1(
        bytes.sliced(index * AfFrameHeader::kFieldSize, AfFrameHeader::kFieldSize));
}

} // namespace

std::optional<AfFrameHeader> AfFrameHeader::decode(QByteArrayView bytes) {
    if (bytes.size() < kSize)
        return std::nullopt;
    AfFrameHeader header;
    header.focusX = NumberText::doubleValue(field(bytes, 0));
    header.focusY = NumberText::doubleValue(field(bytes, 1));
    header.blockWidth = NumberText::doubleValue(field(bytes, 2));
    header.blockHeight = NumberText::doubleValue(field(bytes, 3));
    header.viewWidth = NumberText::doubleValue(field(bytes, 4));
    header.viewHeight = NumberText::doubleValue(field(bytes, 5));
    header.focusStatus = NumberText::integerValue(field(bytes, 6));
    return header;
}

void AfFrameHeader::fill(FocusModel& model) const {
    model.orgFocusPos = QPointF(focusX, focusY);
    model.orgBlockSize = QSizeF(blockWidth, blockHeight);
    model.orgViewSize = QSizeF(viewWidth, viewHeight);
    model.focusStatus = focusStatus;
}

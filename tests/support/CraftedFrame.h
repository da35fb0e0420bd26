#pragma once

#include <QByteArray>
#include <QSize>

// Frame pictures as a hostile or broken box may send them: a small real
// picture whose header declares another size than its pixels have, so that
// a decoder believing the header allocates for the declared size.
class CraftedFrame {
public:
    // A 16 x 16 baseline JPEG whose start-of-frame declares `declared`.
    static QByteArray jpegDeclaring(QSize declared);
    // The same JPEG cut off before its start-of-frame.
    static QByteArray jpegCutBeforeItsSize();
    // A 16 x 16 PNG whose header declares `declared` (its checksum fixed).
    static QByteArray pngDeclaring(QSize declared);
    // The 56-byte focus header of a live-view frame (a Canon body's).
    static QByteArray focusHeader();
};

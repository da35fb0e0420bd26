#pragma once

#include "storage/StorageError.h"

#include <QString>
#include <QStringList>
#include <optional>

// The metadata a session gives its pictures, and the review's judgement of
// one picture.
struct PictureMetadata {
    QString creator;
    QString copyright;
    QString caption;
    QStringList keywords;
    std::optional<int> rating; // 1-5
    QString label;             // a colour label: "Red", "Yellow", "Green", "Blue"

    bool operator==(const PictureMetadata&) const = default;
};

// The XMP sidecar beside a picture ("IMG_0001.JPG.xmp"), written with exiv2
// and put in place by AtomicFile; and the same metadata inside a JPEG, never
// inside a RAW file, whose layout only its camera maker knows. exiv2's
// exceptions end here as errors.
class XmpSidecar {
public:
    XmpSidecar() = delete;

    static QString pathOf(const QString& picture) { return picture + QStringLiteral(".xmp"); }

    // Writes the sidecar of `picture`, keeping what one there already holds
    // beyond the fields `metadata` sets.
    static OptionalStorageError write(const QString& picture, const PictureMetadata& metadata);
    // The sidecar's fields, or why it cannot be read.
    static StorageResult<PictureMetadata> read(const QString& picture);
    // Writes the fields into the JPEG at `picture` itself; refuses any
    // other kind of file.
    static OptionalStorageError writeIntoJpeg(const QString& picture,
                                              const PictureMetadata& metadata);
    // Reads the fields of a JPEG's own XMP.
    static StorageResult<PictureMetadata> readFromJpeg(const QString& picture);

    static bool isJpegName(const QString& name);
    // What a review key gives, as photographers' editors have it: 1-5 a
    // rating, 6-9 the labels red, yellow, green, blue; nothing for others.
    static std::optional<PictureMetadata> markOfKey(int key);
};

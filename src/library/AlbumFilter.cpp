/*
 * Sorts entries into pictures, raw files and movies by their upper-cased extension, and maps
 * filters to names and back. The type tests all go through extension, so their lists must hold
 * upper-case text.
 */
#include "library/AlbumFilter.h"

#include <QStringList>

namespace AlbumTypes {

QString extension(const QString& entry) {
    // Without a slash lastIndexOf gives -1, so mid starts at 0 and takes the whole entry.
    const QString name = entry.mid(entry.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot in first place does not start an extension: ".jpg" gives nothing, while "a.b.jpg"
    // gives "JPG".
    return dot > 0 ? name.mid(dot + 1).toUpper() : QString();
}

// The type is read from the extension, not from a substring of the whole
// entry: a folder named "JPG" or a key holding "RAW" must not put a movie in
// the picture filters.
bool isJpeg(const QString& entry) {
    const QString ext = extension(entry);
    return ext == u"JPG" || ext == u"JPEG";
}

bool isRaw(const QString& entry) {
    static const QStringList kRaw{QStringLiteral("CR2"), QStringLiteral("CR3"),
                                  QStringLiteral("NEF"), QStringLiteral("RAW")};
    return kRaw.contains(extension(entry));
}

bool isMovie(const QString& entry) {
    static const QStringList kMovie{QStringLiteral("MOV"), QStringLiteral("MP4"),
                                    QStringLiteral("AVI")};
    return kMovie.contains(extension(entry));
}

bool matches(const QString& entry, AlbumFilter filter) {
    switch (filter) {
    case AlbumFilter::All:
        return true;
    case AlbumFilter::Jpg:
        return isJpeg(entry);
    case AlbumFilter::Raw:
        return isRaw(entry);
    case AlbumFilter::Video:
        return isMovie(entry);
    }
    // Reached only by a value outside the enumerators; it matches nothing.
    return false;
}

QString filterName(AlbumFilter filter) {
    switch (filter) {
    case AlbumFilter::All:
        return QStringLiteral("All");
    case AlbumFilter::Jpg:
        return QStringLiteral("JPG");
    case AlbumFilter::Raw:
        return QStringLiteral("RAW");
    case AlbumFilter::Video:
        return QStringLiteral("VIDEO");
    }
    return {};
}

bool filterFromName(const QString& name, AlbumFilter* filter) {
    const QString lower = name.toLower();
    const AlbumFilter all[] = {AlbumFilter::All, AlbumFilter::Jpg, AlbumFilter::Raw,
                               AlbumFilter::Video};
    for (AlbumFilter candidate : all) {
        // Both sides are lower-cased, so "Video" finds "VIDEO". `filter` is written only on a
        // match and keeps its value otherwise.
        if (filterName(candidate).toLower() == lower) {
            *filter = candidate;
            return true;
        }
    }
    return false;
}

} // namespace AlbumTypes

#pragma once

#include <QString>

// The album's type filter, tagged in the order of its items: "All", "JPG",
// "RAW", "VIDEO".
enum class AlbumFilter { All = 0, Jpg = 1, Raw = 2, Video = 3 };

namespace AlbumTypes {

// The extension of the entry's card file name, upper-cased; empty without one.
QString extension(const QString& entry);
bool isJpeg(const QString& entry);
bool isRaw(const QString& entry);
bool isMovie(const QString& entry);
bool matches(const QString& entry, AlbumFilter filter);
// "All", "JPG", "RAW", "VIDEO"; the first is a localization key.
QString filterName(AlbumFilter filter);
// From the CLI's "all", "jpg", "raw", "video" (any case); false otherwise.
bool filterFromName(const QString& name, AlbumFilter* filter);

} // namespace AlbumTypes

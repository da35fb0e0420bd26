/*
 * Turns a session's settings into a string-keyed map for storing and back again. Both directions
 * share one set of key constants. The session's name is not in the map, so the caller of fromMap()
 * supplies it.
 */
#include "session/SessionSettings.h"

namespace {
// These strings are the stored format: after changing one, values saved under the old key are no
// longer found.
constexpr auto kFolder = "folder";
constexpr auto kTemplate = "template";
constexpr auto kCreator = "creator";
constexpr auto kCopyright = "copyright";
constexpr auto kCaption = "caption";
constexpr auto kKeywords = "keywords";
constexpr auto kIntoJpeg = "intoJpeg";
constexpr auto kHook = "hook";
} // namespace

QVariantMap SessionSettings::toMap() const {
    return {{kFolder, folder},
            {kTemplate, nameTemplate},
            {kCreator, creator},
            {kCopyright, copyright},
            {kCaption, caption},
            {kKeywords, keywords},
            {kIntoJpeg, metadataIntoJpeg},
            {kHook, hook}};
}

// A missing key yields an invalid QVariant, which converts to an empty text or list, or to false.
SessionSettings SessionSettings::fromMap(const QString& name, const QVariantMap& map) {
    SessionSettings settings;
    settings.name = name;
    settings.folder = map.value(kFolder).toString();
    settings.nameTemplate = map.value(kTemplate).toString();
    settings.creator = map.value(kCreator).toString();
    settings.copyright = map.value(kCopyright).toString();
    settings.caption = map.value(kCaption).toString();
    settings.keywords = map.value(kKeywords).toStringList();
    settings.metadataIntoJpeg = map.value(kIntoJpeg).toBool();
    settings.hook = map.value(kHook).toStringList();
    return settings;
}

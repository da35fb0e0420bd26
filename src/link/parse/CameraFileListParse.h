#pragma once

#include <QByteArray>
#include <QStringList>
#include <optional>

// The card's file list: one file entry per line. Entries are the box's data
// and are passed on unchanged, never used as local paths.
class CameraFileListParse {
public:
    // nullopt for an empty (or blank-only) body; otherwise the lines after
    // trimming blanks and line breaks at both ends.
    static std::optional<QStringList> parse(const QByteArray& body);
};

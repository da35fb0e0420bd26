#pragma once

#include "storage/StorageError.h"

#include <QString>

// Names derived from the box's file entries are outside input. Before such a
// name touches the disk it is made safe: slashes, backslashes, NUL and other
// control characters become "_". A name that is empty, only dots ("." and
// ".." included) or longer than a file system allows is refused. A name that
// is already safe comes back unchanged, so existing caches keep their names.
class SafeFileName {
public:
    SafeFileName() = delete;

    static constexpr int kMaxBytes = 255; // UTF-8 bytes, the usual NAME_MAX

    static StorageResult<QString> make(const QString& name);
};

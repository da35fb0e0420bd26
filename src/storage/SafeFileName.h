#pragma once

#include "storage/StorageError.h"

#include <QString>

// Every local file name of the product passes here first: names come from
// outside (the box's file entries, a path given to zuno-cli) and must neither
// leave their folder nor drive a terminal or a file browser. One rule:
//
// * repaired: "/" and "\" (separators here and on Windows), NUL and every other
//   control character (C0, DEL, C1 U+0080-U+009F with NEL U+0085, the line and
//   paragraph separators U+2028/U+2029) and unpaired surrogates become "_";
//   so does a leading dot: no hidden file, and never the name of one of our
//   own temporary files (".zuno-*.tmp");
// * refused: a name with nothing but blanks, dots, invisible format
//   characters (Unicode Cf: a soft hyphen, a zero-width space) and such
//   characters (empty, ".", "..", "   " included), or longer than a file
//   system allows.
//
// A name that is already safe comes back unchanged, so existing caches keep
// their names.
class SafeFileName {
public:
    SafeFileName() = delete;

    static constexpr int kMaxBytes = 255; // UTF-8 bytes, the usual NAME_MAX

    static StorageResult<QString> make(const QString& name);
};

#pragma once

#include <QString>
#include <optional>

// A local storage failure. Errors are values: nothing in storage throws.
struct StorageError {
    enum class Kind {
        UnsafeName,       // a name from the box that cannot be used on disk
        WriteFailed,      // a file could not be written (disk full, no folder, ...)
        ReadFailed,       // a cached file could not be read
        StoreUnavailable, // the catalogue could not be opened
        StoreFailed,      // a catalogue read or write failed
        WrongThread,      // the catalogue was used off its own thread
    };

    Kind kind = Kind::WriteFailed;
    QString description;
};

using OptionalStorageError = std::optional<StorageError>;

// A value or the error that kept it from being made.
template <class T> struct StorageResult {
    std::optional<T> value;
    OptionalStorageError error;

    static StorageResult success(T v) { return StorageResult{std::move(v), std::nullopt}; }
    static StorageResult failure(StorageError e) {
        return StorageResult{std::nullopt, std::move(e)};
    }
    bool ok() const { return value.has_value(); }
};

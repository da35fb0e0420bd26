#pragma once

#include "link/ZunoError.h"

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
        Exists,           // something (a file, a link) already has the name
        TransferFailed,   // the box did not deliver the file; `transfer` says why
    };

    StorageError() = default;
    StorageError(Kind k, QString text, OptionalError linkError = std::nullopt)
        : kind(k)
        , description(std::move(text))
        , transfer(std::move(linkError)) {}

    // A failed transfer keeps the link's code and text; without a link error
    // (an empty reply) it carries `text` alone.
    static StorageError transferFailed(const OptionalError& linkError, const QString& text) {
        return {Kind::TransferFailed, linkError ? linkError->description : text, linkError};
    }

    Kind kind = Kind::WriteFailed;
    QString description;
    OptionalError transfer; // TransferFailed: the link's error, when it gave one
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

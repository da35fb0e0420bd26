#pragma once

#include "core/FirmwareDecision.h"

#include <QByteArray>
#include <QString>
#include <optional>

// One firmware build as it is to be sent: the image and its MD5 file, checked
// against each other before anything goes to the box.
struct FirmwarePair {
    QString imageName; // for messages: "Firmware.bin" or the chosen file
    QString md5Name;
    std::optional<QByteArray> image; // nothing: the file is missing
    std::optional<QByteArray> md5;
};

// What is wrong with a pair; Kind::None when it may be sent.
struct FirmwareFileProblem {
    enum class Kind {
        None,
        Missing,       // the file does not exist or cannot be read
        Empty,         // the file has no bytes
        Md5Unreadable, // the MD5 file does not start with 32 hex digits
        Md5Mismatch,   // the image's MD5 is not the one its MD5 file gives
        NoBuild,       // the box takes a build that was not given
    };
    Kind kind = Kind::None;
    QString file; // the file concerned (a build name for NoBuild)

    bool isNone() const { return kind == Kind::None; }
    // Plain English, for the command line.
    QString describe() const;
};

class FirmwareFiles {
public:
    FirmwareFiles() = delete;

    // The build carried as a resource.
    static FirmwarePair bundled(FirmwareBuild build);
    // A pair of files chosen by the user; a file that cannot be read is
    // missing.
    static FirmwarePair fromFiles(const QString& imagePath, const QString& md5Path);
    // Both files exist, are not empty, and the MD5 file's digest is the
    // image's MD5 (QCryptographicHash), case aside.
    static FirmwareFileProblem check(const FirmwarePair& pair);
};

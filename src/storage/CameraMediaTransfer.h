#pragma once

#include "link/runner/Completion.h"
#include "storage/AtomicFile.h"
#include "storage/StorageError.h"
#include "storage/TransferControl.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The two card commands that storage sends, with the file entry unchanged.
// Completions run on the link thread.
class CameraMediaTransfer {
public:
    CameraMediaTransfer() = delete;

    // Where a downloaded file goes: folder / name (made safe), atomically.
    struct FileTarget {
        QString folder;
        QString name;
        AtomicFile::Existing existing = AtomicFile::Existing::Replace;
    };
    // What a download left behind.
    struct Downloaded {
        // Per target, in order: the path written, or why not. When the box
        // delivered no whole file, each holds that TransferFailed error (with
        // the link's error when it gave one).
        QList<StorageResult<QString>> files;
        // The bytes themselves, when asked for and the file fitted.
        StorageResult<QByteArray> data;
        qint64 bytes = 0;
        // Ended by the control's cancel: every target failed, nothing is in place.
        bool cancelled = false;
    };
    using DownloadCompletion = std::function<void(Downloaded downloaded)>;

    // Code 1013: the full-size file, written into every target as it arrives
    // (a piece at a time on the link thread), so memory stays bounded
    // whatever its size. Each target is a temporary file until the whole
    // body is in, then renamed into place; a cut-short transfer, a box error
    // or a full disk leaves every name as it was and no temporary file. A
    // target that fails does not stop the others; the transfer stops early
    // once none is left. With `keepBytes` > 0 the bytes are also kept in
    // memory up to that many (a larger file is still written, its data
    // refused). `control`, when given, sees the bytes arrive and may end
    // the transfer at any point.
    static void downloadOriginal(const QString& entry, const QList<FileTarget>& targets,
                                 qint64 keepBytes, DownloadCompletion completion,
                                 std::shared_ptr<TransferControl> control = {});
    // The same into `folder` under the card file's own name (made safe), for
    // a caller that picks the folder itself; nothing is cached or recorded.
    // An unusable name (UnsafeName), and under Existing::Refuse a name that
    // is taken (Exists), are refused before anything is fetched: the
    // completion then runs at once, on the caller's thread.
    static void downloadInto(const QString& entry, const QString& folder,
                             AtomicFile::Existing existing, DownloadCompletion completion);
    // Code 1014: deletes the file on the card.
    static void deleteOnCard(const QString& entry, Completion<QByteArray> completion);
};

#pragma once

#include "link/runner/Completion.h"

#include <QByteArray>
#include <QString>

// The two card commands that storage sends, with the file entry unchanged.
// Completions run on the link thread.
class CameraMediaTransfer {
public:
    CameraMediaTransfer() = delete;

    // Code 1013: the full-size file. A cut-short body arrives as an error.
    static void fetchOriginal(const QString& entry, Completion<QByteArray> completion);
    // Code 1014: deletes the file on the card.
    static void deleteOnCard(const QString& entry, Completion<QByteArray> completion);
};

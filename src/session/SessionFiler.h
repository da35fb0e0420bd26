#pragma once

#include "session/NameTemplate.h"
#include "session/PictureFacts.h"
#include "session/XmpSidecar.h"
#include "storage/StorageError.h"

#include <QString>
#include <QStringList>

// The file work of a session for one picture that is whole on disk, done in
// one go off the GUI thread: the EXIF read, the name from the template, the
// move into the session folder (its subfolders made, never through a link
// planted there), the sidecar and, when chosen, the JPEG's own metadata.
class SessionFiler {
public:
    struct Request {
        QString path;   // where the picture is now
        QString folder; // the session folder
        NameTemplate nameTemplate;
        PictureFacts facts; // without the picture's EXIF yet
        QString sharedStem; // the path without extension its release partner got
        PictureMetadata metadata;
        bool writeSidecar = false;
        bool intoJpeg = false;
    };
    struct Outcome {
        QString path;         // where the picture is at the end
        QString stem;         // `path` without its extension, for a partner
        PictureFacts facts;   // with the EXIF
        QStringList problems; // what could not be done; the picture stays saved
    };

    static Outcome file(const Request& request);
    // `relative`'s folders made inside `root`, refusing any that is a link.
    static StorageResult<QString> makeFolders(const QString& root, const QString& relative);
};

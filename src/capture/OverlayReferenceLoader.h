#pragma once

#include "base/RunToken.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

class ZUNOFileManager;

// Reads the overlay's reference picture off the GUI thread, decoded straight
// to the size live view is shown at: a capture of the box by its entry (its
// full-size copy in the photo cache, or fetched), or a picture file named by
// a file URL. The newest request wins; an overtaken one reports nothing.
class OverlayReferenceLoader : public QObject {
    Q_OBJECT
public:
    explicit OverlayReferenceLoader(ZUNOFileManager& files, QObject* parent = nullptr);
    explicit OverlayReferenceLoader(QObject* parent = nullptr);

    // How a picture file is named in the stored reference.
    static QString referenceForFile(const QString& path);

    // `reference`: a file URL from referenceForFile() or a card entry.
    void load(const QString& reference, QSize fitIn);
    void cancel() { m_runs.cancel(); }

signals:
    // Null when the picture could not be read or decoded.
    void loaded(const QString& reference, const QImage& picture);

private:
    ZUNOFileManager& m_files;
    RunToken m_runs;
};

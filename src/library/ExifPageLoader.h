#pragma once

#include "library/AlbumChain.h"
#include "library/ExifPageValues.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

class ZUNOFileManager;

// Loads one EXIF page: the full-size file from the photo cache, or from the
// card (1013) when it is not there, its picture decoded to the page's size
// and its values, both read on the file manager's worker (the path opened
// once for each, never read into memory first). A new load or a cancel
// overtakes a fetch still on its way, so a page that moved on to another
// file, or whose window closed, is never given the old file's picture.
class ExifPageLoader : public AlbumChain {
    Q_OBJECT
public:
    // The picture is decoded to fit `pictureSize`.
    ExifPageLoader(ZUNOFileManager& files, QSize pictureSize, QObject* parent = nullptr);

    void load(const QString& entry);

    // Of the last load that reported.
    const QString& entry() const { return m_entry; }
    // Null when the file is no picture (a movie, a RAW file no plugin reads).
    const QImage& picture() const { return m_picture; }
    // Nothing when the file has no EXIF or TIFF data or could not be had.
    const std::optional<ExifPageValues>& values() const { return m_values; }
    bool fetchFailed() const { return m_failed; }

signals:
    void loaded(const QString& entry);

private:
    void report(const QString& entry, bool failed, QImage picture,
                std::optional<ExifPageValues> values);

    ZUNOFileManager& m_files;
    QSize m_pictureSize;
    QString m_entry;
    QImage m_picture;
    std::optional<ExifPageValues> m_values;
    bool m_failed = false;
};

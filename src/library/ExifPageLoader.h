#pragma once

#include "library/AlbumChain.h"
#include "library/ExifPageValues.h"

#include <QByteArray>
#include <QString>
#include <optional>

class ZUNOFileManager;

// Loads one EXIF page: the full-size file from the photo cache, or from the
// card (1013) when it is not there, and its values. A new load or a cancel
// overtakes a fetch still on its way, so a page that moved on to another
// file, or whose window closed, is never given the old file's picture.
class ExifPageLoader : public AlbumChain {
    Q_OBJECT
public:
    explicit ExifPageLoader(ZUNOFileManager& files, QObject* parent = nullptr);

    void load(const QString& entry);

    // Of the last load that reported.
    const QString& entry() const { return m_entry; }
    const QByteArray& data() const { return m_data; }
    // Nothing when the file has no EXIF or TIFF data or could not be had.
    const std::optional<ExifPageValues>& values() const { return m_values; }
    bool fetchFailed() const { return m_failed; }

signals:
    void loaded(const QString& entry);

private:
    ZUNOFileManager& m_files;
    QString m_entry;
    QByteArray m_data;
    std::optional<ExifPageValues> m_values;
    bool m_failed = false;
};

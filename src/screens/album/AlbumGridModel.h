#pragma once

#include <QAbstractListModel>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QStringList>
#include <functional>

class StorageWorker;

// The album grid's items: the shown entries with their thumbnails from the
// shared thumbnail cache, their titles, type marks and selected marks. A
// cell drawn for the first time shows the placeholder while the worker
// decodes its thumbnail; the cell is drawn again when it arrives, and it is
// kept while it is in use.
class AlbumGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        EntryRole = Qt::UserRole + 1,
        SelectedRole,
        TypeIconRole,     // "ico_explorer_cr2", "ico_explorer_mov" or empty
        HasThumbnailRole, // a thumbnail, not the placeholder
    };
    static constexpr QSize kThumbnailSize{140, 96};

    // `thumbnailPath` gives an entry's file in the thumbnail cache; the
    // files are decoded on `worker`.
    AlbumGridModel(std::function<QString(const QString&)> thumbnailPath, StorageWorker& worker,
                   QObject* parent = nullptr);

    void setEntries(const QStringList& entries);
    const QStringList& entries() const { return m_entries; }
    void setSelected(const QSet<QString>& selected);
    // The thumbnail of this entry arrived: its cell is drawn again.
    void thumbnailChanged(const QString& entry);
    QModelIndex indexOfEntry(const QString& entry) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The type mark of an entry by its extension, exactly as the card
    // writes it.
    static QString typeIconName(const QString& entry);

private:
    QPixmap thumbnail(const QString& entry, bool* found) const;
    void decoded(const QString& entry, quint64 ticket, const QImage& image);

    std::function<QString(const QString&)> m_thumbnailPath;
    StorageWorker& m_worker;
    QStringList m_entries;
    QHash<QString, int> m_rows;
    QSet<QString> m_selected;
    QPixmap m_placeholder;
    // Scaled thumbnails of the cells drawn lately; a 5,000-file card is
    // never held in memory whole.
    mutable QCache<QString, QPixmap> m_pixmaps{600};
    mutable QSet<QString> m_missing;
    // Decodes on their way, each with its ticket: one overtaken by a newer
    // file of the same entry is dropped when it arrives.
    mutable QHash<QString, quint64> m_decoding;
    mutable quint64 m_nextTicket = 0;
};

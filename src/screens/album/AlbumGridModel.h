#pragma once

#include <QAbstractListModel>
#include <QCache>
#include <QPixmap>
#include <QSet>
#include <QStringList>
#include <functional>

// The album grid's items: the shown entries with their thumbnails from the
// shared thumbnail cache (read when a cell is first drawn and kept while it
// is in use), their titles, type marks and selected marks.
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

    // `thumbnailPath` gives an entry's file in the thumbnail cache.
    explicit AlbumGridModel(std::function<QString(const QString&)> thumbnailPath,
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

    std::function<QString(const QString&)> m_thumbnailPath;
    QStringList m_entries;
    QHash<QString, int> m_rows;
    QSet<QString> m_selected;
    QPixmap m_placeholder;
    // Scaled thumbnails of the cells drawn lately; a 5,000-file card is
    // never held in memory whole.
    mutable QCache<QString, QPixmap> m_pixmaps{600};
    mutable QSet<QString> m_missing;
};

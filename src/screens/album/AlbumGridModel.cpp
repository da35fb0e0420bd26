/*
 * Serves the album's entries to a view and decodes a thumbnail only when a cell asks for it.
 * data() goes through thumbnail(), which answers from the pixmap cache or hands back the
 * placeholder and queues a decode on the storage worker; decoded() then files the result as a
 * pixmap or a missing mark and emits dataChanged(), so that the view asks again. Pixmaps and
 * tickets are keyed by entry, not by row, so they outlive a change of the list.
 */
#include "screens/album/AlbumGridModel.h"

#include "base/ThreadHop.h"
#include "library/PictureReader.h"
#include "storage/StorageWorker.h"
#include "storage/ZUNOFileManager.h"
#include "widgets/ZunoIcons.h"
#include "widgets/ZunoTexts.h"

namespace {
// Picture names go through the localization table before they are looked
// up; the table has no entries for them, so they come back unchanged.
QString pictureName(const char* name) {
    return ZunoTexts::localized(QString::fromLatin1(name));
}
} // namespace

AlbumGridModel::AlbumGridModel(std::function<QString(const QString&)> thumbnailPath,
                               StorageWorker& worker, QObject* parent)
    : QAbstractListModel(parent)
    , m_thumbnailPath(std::move(thumbnailPath))
    , m_worker(worker)
    , m_placeholder(ZunoIcons::pixmap(pictureName("ico_explorer_default"), kThumbnailSize)) {}

void AlbumGridModel::setEntries(const QStringList& entries) {
    beginResetModel();
    m_entries = entries;
    m_rows.clear();
    for (int row = 0; row < m_entries.size(); ++row)
        m_rows.insert(m_entries.at(row), row);
    // Entries that had no readable thumbnail get another try with each new list.
    m_missing.clear();
    endResetModel();
}

void AlbumGridModel::setSelected(const QSet<QString>& selected) {
    // Both differences together: going from {A, B} to {B, C} gives A and C, and B is not
    // repainted.
    const QSet<QString> changed = (selected - m_selected) + (m_selected - selected);
    m_selected = selected;
    // Above 64 changes, one signal over the whole list replaces a lookup and a signal per entry.
    if (changed.size() > 64) {
        if (!m_entries.isEmpty())
            emit dataChanged(index(0), index(int(m_entries.size()) - 1), {SelectedRole});
        return;
    }
    for (const QString& entry : changed) {
        const QModelIndex at = indexOfEntry(entry);
        if (at.isValid())
            emit dataChanged(at, at, {SelectedRole});
    }
}

void AlbumGridModel::thumbnailChanged(const QString& entry) {
    m_pixmaps.remove(entry);
    m_missing.remove(entry);
    // Dropping the ticket disowns a decode of the old file: decoded() then reads 0, which no
    // ticket equals, and ignores the image.
    m_decoding.remove(entry);
    const QModelIndex at = indexOfEntry(entry);
    if (at.isValid())
        emit dataChanged(at, at, {Qt::DecorationRole, HasThumbnailRole});
}

QModelIndex AlbumGridModel::indexOfEntry(const QString& entry) const {
    const int row = m_rows.value(entry, -1);
    return row < 0 ? QModelIndex() : index(row);
}

int AlbumGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

QString AlbumGridModel::typeIconName(const QString& entry) {
    const QString name = entry.mid(entry.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot in first place starts a hidden name, not an extension, hence > 0.
    const QString ext = dot > 0 ? name.mid(dot + 1) : QString();
    if (ext == u"CR2" || ext == u"CR3" || ext == u"NEF" || ext == u"RAW")
        return pictureName("ico_explorer_cr2");
    if (ext == u"MOV" || ext == u"MP4" || ext == u"AVI")
        return pictureName("ico_explorer_mov");
    return {};
}

QPixmap AlbumGridModel::thumbnail(const QString& entry, bool* found) const {
    if (const QPixmap* cached = m_pixmaps.object(entry)) {
        *found = true;
        return *cached;
    }
    *found = false;
    // A failed entry is not decoded again on each repaint, and one under way is not queued twice.
    if (m_missing.contains(entry) || m_decoding.contains(entry))
        return m_placeholder;
    // Incremented before use, so tickets start at 1 and 0 stays free to mean that no decode is
    // under way.
    const quint64 ticket = ++m_nextTicket;
    m_decoding.insert(entry, ticket);
    // Taken here, on the model's thread: a model gone meanwhile drops it.
    auto* self = const_cast<AlbumGridModel*>(this);
    m_worker.run<QImage>(
        [path = m_thumbnailPath(entry)] {
            return PictureReader::fromFile(path, {kThumbnailSize}).image;
        },
        ThreadHop::toCurrentThread(this),
        [self, entry, ticket](const QImage& image) { self->decoded(entry, ticket, image); });
    return m_placeholder;
}

void AlbumGridModel::decoded(const QString& entry, quint64 ticket, const QImage& image) {
    if (m_decoding.value(entry) != ticket)
        return; // overtaken: a newer file of the entry is on its way or shown
    // The ticket goes before the signal below, which may lead the view straight back into
    // thumbnail().
    m_decoding.remove(entry);
    if (image.isNull())
        m_missing.insert(entry);
    else
        m_pixmaps.insert(entry, new QPixmap(QPixmap::fromImage(image)));
    // The entry may have left the list meanwhile; its pixmap is kept, but there is no cell to
    // redraw.
    const QModelIndex at = indexOfEntry(entry);
    if (at.isValid())
        emit dataChanged(at, at, {Qt::DecorationRole, HasThumbnailRole});
}

QVariant AlbumGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const QString& entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        // The display title of the thumbnail's name: "IMG_0001" for
        // "1234,IMG_0001.JPG".
        const QString title =
            ZUNOFileManager::photoNameWithLocalPath(ZUNOFileManager::photoNameWithPath(entry));
        return role == Qt::DisplayRole ? title : QVariant(entry);
    }
    case Qt::DecorationRole: {
        bool found = false;
        return thumbnail(entry, &found);
    }
    // Asking for this role alone also starts the decode when no thumbnail is cached.
    case HasThumbnailRole: {
        bool found = false;
        thumbnail(entry, &found);
        return found;
    }
    case EntryRole:
        return entry;
    case SelectedRole:
        return m_selected.contains(entry);
    case TypeIconRole:
        return typeIconName(entry);
    default:
        return {};
    }
}

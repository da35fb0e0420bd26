#pragma once

#include "library/AlbumFilter.h"
#include "library/AlbumListing.h"

#include <QSet>
#include <QStringList>

// What the album shows and what the user chose, without widgets: the
// listing, the type filter, the selection (in click order) and the state of
// the buttons that follows from it.
class AlbumBrowser {
public:
    struct ButtonStates {
        bool exif = false;
        bool viewer = false;
        bool download = false;
        bool remove = false;
        bool operator==(const ButtonStates&) const = default;
    };

    // A new listing. Selected entries that are no longer on the card leave
    // the selection; the others stay.
    void setLines(const QStringList& lines, bool descend);
    const AlbumListing& listing() const { return m_listing; }

    AlbumFilter filter() const { return m_filter; }
    // Keeps the selected entries the new filter still shows (in their click
    // order) and turns select-all off.
    void setFilter(AlbumFilter filter);
    const QStringList& shown() const { return m_shown; }

    const QStringList& selection() const { return m_selection; }
    bool isSelected(const QString& entry) const { return m_selected.contains(entry); }
    // A marked entry is appended, an unmarked one removed; select-all goes
    // off once not every shown entry is selected.
    void toggle(const QString& entry);
    // On: the selection is every shown entry; off: empty.
    void setSelectAll(bool on);
    bool selectAll() const { return m_selectAll; }
    void clearSelection();
    // Selects exactly these shown entries (in the given order).
    void select(const QStringList& entries);

    // EXIF and viewer need a selection without movies; download and delete
    // any selection.
    ButtonStates buttonStates() const;

    // The entries to delete for the selection with the hidden copies linked
    // to them: every file the delete confirmation names.
    QStringList deletionOf(const QStringList& entries) const;

    // These lines went from the card: the lists are built again from what
    // remains (hidden copies of entries still there stay hidden) and they
    // leave the selection.
    void removeLines(const QStringList& gone, bool descend);

private:
    void refreshShown();
    void keepSelection(const QStringList& candidates);

    AlbumListing m_listing;
    AlbumFilter m_filter = AlbumFilter::All;
    QStringList m_shown;
    QStringList m_selection;
    QSet<QString> m_selected;
    bool m_selectAll = false;
};

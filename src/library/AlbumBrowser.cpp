/*
 * Keeps the listing, the entries shown through the filter and the selection in step. A new
 * listing, removed lines or another filter all pass through refreshShown, which works out the
 * shown entries and then prunes the selection against them. The selection is held twice, as a list
 * for the click order and as a set for lookups, so a change to one must reach the other.
 */
#include "library/AlbumBrowser.h"

void AlbumBrowser::setLines(const QStringList& lines, bool descend) {
    m_listing = AlbumListing::build(lines, descend);
    refreshShown();
}

void AlbumBrowser::refreshShown() {
    m_shown = m_listing.filtered(m_filter);
    keepSelection(m_shown);
    // This can only turn select-all off: with 5 of 5 selected, a listing that grows to 6 leaves 5
    // against 6.
    if (m_selectAll && m_selection.size() != m_shown.size())
        m_selectAll = false;
}

// Rebuilds both the list and the set from the list alone, so a caller may assign m_selection first
// and leave m_selected stale until here.
void AlbumBrowser::keepSelection(const QStringList& candidates) {
    const QSet<QString> allowed(candidates.cbegin(), candidates.cend());
    QStringList kept;
    for (const QString& entry : std::as_const(m_selection)) {
        if (allowed.contains(entry))
            kept << entry;
    }
    m_selection = kept;
    m_selected = QSet<QString>(kept.cbegin(), kept.cend());
}

void AlbumBrowser::setFilter(AlbumFilter filter) {
    m_filter = filter;
    m_selectAll = false;
    refreshShown();
}

void AlbumBrowser::toggle(const QString& entry) {
    // The removal doubles as the test: it returns true only when the entry was selected.
    if (m_selected.remove(entry)) {
        m_selection.removeOne(entry);
    } else {
        // Refusing entries that are not listed or not shown keeps the selection within m_shown,
        // which is why comparing sizes is enough below.
        if (!m_listing.contains(entry) || !AlbumTypes::matches(entry, m_filter))
            return;
        m_selected.insert(entry);
        m_selection << entry;
    }
    m_selectAll = !m_shown.isEmpty() && m_selection.size() == m_shown.size();
}

void AlbumBrowser::setSelectAll(bool on) {
    m_selection = on ? m_shown : QStringList();
    m_selected = QSet<QString>(m_selection.cbegin(), m_selection.cend());
    m_selectAll = on;
}

void AlbumBrowser::clearSelection() {
    setSelectAll(false);
}

void AlbumBrowser::select(const QStringList& entries) {
    m_selection = entries;
    keepSelection(m_shown);
    m_selectAll = !m_shown.isEmpty() && m_selection.size() == m_shown.size();
}

AlbumBrowser::ButtonStates AlbumBrowser::buttonStates() const {
    ButtonStates states;
    states.download = states.remove = !m_selection.isEmpty();
    const bool movie = std::any_of(m_selection.cbegin(), m_selection.cend(), AlbumTypes::isMovie);
    states.exif = states.viewer = !m_selection.isEmpty() && !movie;
    return states;
}

QStringList AlbumBrowser::deletionOf(const QStringList& entries) const {
    QStringList files;
    for (const QString& entry : entries)
        files << entry << m_listing.duplicatesOf(entry);
    return files;
}

void AlbumBrowser::removeLines(const QStringList& gone, bool descend) {
    m_listing = m_listing.without(gone, descend);
    refreshShown();
}

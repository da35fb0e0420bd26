#pragma once

#include <QString>
#include <QStringList>

// Whether the box's event lists skipped files the camera wrote: a box that
// restarted between two requests reports none of the files it found on the
// card, and no exchange fails to tell. Known is the newest file the card
// listing or an event list showed; a newer one reported that does not follow
// it (in card order) lies past a gap. Nothing is known before the first
// listing.
class ReportGap {
public:
    // The newest file of a card listing; empty for an empty card.
    void setNewest(const QString& entry);
    QString newest() const { return m_newest; }
    // An event list, in the box's (shooting) order: true when one of its
    // files lies past a gap. The newest known moves on either way.
    bool listed(const QStringList& entries);

private:
    QString m_newest;
};

#include "capture/ReportGap.h"

#include "capture/CardOrder.h"

void ReportGap::setNewest(const QString& entry) {
    // The card listed is the truth, also when it is another card.
    m_newest = entry;
}

bool ReportGap::listed(const QStringList& entries) {
    if (m_newest.isEmpty())
        return false;
    bool gap = false;
    for (const QString& entry : entries) {
        if (!CardOrder::isNewer(entry, m_newest))
            continue; // reported again, or written before the listing
        gap = gap || !CardOrder::follows(entry, m_newest);
        m_newest = entry;
    }
    return gap;
}

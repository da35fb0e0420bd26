/*
 * Runs a box simulator for tests, points the address preference at it and turns its request log
 * into strings that tests can compare. loggedRequests() builds the list anew on each call and the
 * other log queries filter it, so a `from` index counts entries of the full log, not of a filtered
 * result. refuse() and dropFilesOfRelease() change how the simulator behaves until a reset.
 */
#include "TestEnvironment.h"

#include "base/ZUNODefaults.h"
#include "sim/CardStore.h"
#include "wire/WireFormat.h"

#include <algorithm>
#include <limits>
#include <memory>

bool SimulatedBox::start(const QString& personality) {
    // A returned 0 means failure. The preference is written only after success, because address()
    // needs the host's port.
    if (m_host.start(QHostAddress(QHostAddress::LocalHost), 0, personality) == 0)
        return false;
    ZUNODefaults::setIPAddress(address());
    return true;
}

void SimulatedBox::reset(const QString& personality) {
    // A hook left by dropFilesOfRelease() would go on counting releases and could remove files of
    // the fresh box.
    QObject::disconnect(m_dropping);
    box()->resetTo(personality);
    ZUNODefaults::setIPAddress(address());
}

QString SimulatedBox::address() const {
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

QStringList SimulatedBox::loggedRequests() const {
    QStringList requests;
    for (const auto& request : box()->requestLog()) {
        // Only the text before the first comma is kept: a header "1004,10,0" with the content
        // "aperture=7" becomes "1004:aperture=7".
        QString entry = QString::fromLatin1(request.header).section(u',', 0, 0).trimmed();
        if (!request.content.isEmpty())
            entry += u':' + QString::fromLatin1(request.content);
        requests << entry;
    }
    return requests;
}

QStringList SimulatedBox::loggedRequestsAmong(const QStringList& requests) const {
    QStringList found;
    for (const QString& request : loggedRequests())
        if (requests.contains(request))
            found << request;
    return found;
}

QStringList SimulatedBox::loggedRequestsStartingWith(const QString& prefix, qsizetype from) const {
    QStringList found;
    // Passing the log's earlier length as `from` leaves just the newer requests; a value past the
    // end gives an empty list.
    for (const QString& request : loggedRequests().mid(from))
        if (request.startsWith(prefix))
            found << request;
    return found;
}

namespace {
// A request without content has no colon and comes back whole.
QString codeOf(const QString& request) {
    return request.section(u':', 0, 0);
}
} // namespace

QStringList SimulatedBox::loggedRequestsWithCodes(const QStringList& codes,
                                                  const QStringList& prefixes) const {
    QStringList found;
    for (const QString& request : loggedRequests())
        if (codes.contains(codeOf(request)) ||
            std::any_of(prefixes.begin(), prefixes.end(),
                        [&](const QString& prefix) { return request.startsWith(prefix); }))
            found << request;
    return found;
}

QStringList SimulatedBox::loggedRequestsWithout(const QStringList& codes, qsizetype from) const {
    QStringList found;
    for (const QString& request : loggedRequests().mid(from))
        if (!codes.contains(codeOf(request)))
            found << request;
    return found;
}

QStringList SimulatedBox::loggedCodes(const QStringList& codes) const {
    QStringList found;
    for (const QString& request : loggedRequests())
        if (codes.isEmpty() || codes.contains(codeOf(request)))
            found << codeOf(request);
    return found;
}

QStringList SimulatedBox::loggedContentsOf(const QString& code) const {
    QStringList found;
    // Everything after the first colon is kept, so "1004:a:b" gives "a:b".
    for (const QString& request : loggedRequestsWithCodes({code}))
        found << request.section(u':', 1);
    return found;
}

void SimulatedBox::refuse(const QString& code, const QByteArray& message) {
    // For a 5-byte message the header field is made from "2002,5,0". The length counts bytes, not
    // characters.
    box()->setRawReply(
        code, WireFormat::encodeHeaderField("2002," + QByteArray::number(message.size()) + ",0") +
                  message);
}

bool SimulatedBox::filesWaiting() const {
    const auto card = CardStore::existing(box()->camera());
    return card && card->hasNewEntries(box()->clock().nowMs());
}

void SimulatedBox::dropFilesOfRelease(int release) {
    // On the box's thread, after the release has put its files on the card
    // (not yet visible) and before its reply goes out.
    auto seen = std::make_shared<std::pair<int, qsizetype>>(0, 0);
    // One drop can be armed at a time: a new call replaces the earlier hook and counts releases
    // from zero again.
    QObject::disconnect(m_dropping);
    m_dropping = QObject::connect(
        box(), &BoxSimulator::requestReceived, box(),
        [this, release, seen](const QByteArray& header, const QByteArray&) {
            const QByteArray code = header.left(header.indexOf(',')).trimmed();
            if (code != "1006" && code != "1036")
                return;
            const auto card = CardStore::existing(box()->camera());
            if (!card)
                return;
            // The largest possible time makes entries() include files that are not visible yet.
            // `seen` holds the number of releases so far and the entry count at the last one: with
            // 4 entries at release 1 and 6 at release 2, dropping release 2 removes those from
            // index 4 on. This relies on new files being listed last.
            const QStringList all = card->entries(std::numeric_limits<qint64>::max());
            if (++seen->first == release)
                for (const QString& entry : all.mid(seen->second))
                    card->remove(entry, std::numeric_limits<qint64>::max());
            seen->second = all.size();
        },
        Qt::DirectConnection);
}

// Compares with the last entry kept, not with all earlier ones. A A B B becomes A B, or A B B when
// `entry` is A; A B A stays as it is.
QStringList withoutRepeats(const QStringList& entries, const QString& entry) {
    QStringList kept;
    for (const QString& each : entries)
        if (kept.isEmpty() || kept.last() != each || (!entry.isEmpty() && each != entry))
            kept << each;
    return kept;
}

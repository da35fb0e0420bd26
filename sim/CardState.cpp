// The card saved between runs of the simulator (CardStore::setStateFile).
#include "sim/CardStore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <limits>

namespace {

// One path serves all cards in the process. The mutex guards only this path: users copy it under
// the lock and do their file work after letting go.
struct StateRegistry {
    QMutex mutex;
    QString path;
};

StateRegistry& state() {
    static StateRegistry instance;
    return instance;
}

// shotFromJson() reads the same keys, so a key renamed only here comes back as its default.
QJsonObject shotToJson(const CardShot& shot) {
    return QJsonObject{{"make", shot.make},
                       {"model", shot.model},
                       {"dateTime", shot.dateTime.toString(Qt::ISODateWithMs)},
                       {"exposureNumerator", shot.exposureNumerator},
                       {"exposureDenominator", shot.exposureDenominator},
                       {"fNumber", shot.fNumber},
                       {"iso", shot.iso},
                       {"exposureBias", shot.exposureBias},
                       {"flash", shot.flash},
                       {"focalLength", shot.focalLength},
                       {"orientation", shot.orientation},
                       {"jpeg", shot.jpeg},
                       {"raw", shot.raw}};
}

// An absent or wrongly typed value takes the default in its line instead of failing the restore: a
// shot without exposure data reads as 1/125 at f/5.6, ISO 100.
CardShot shotFromJson(const QJsonObject& o) {
    CardShot shot;
    shot.make = o.value("make").toString();
    shot.model = o.value("model").toString();
    shot.dateTime = QDateTime::fromString(o.value("dateTime").toString(), Qt::ISODateWithMs);
    shot.exposureNumerator = o.value("exposureNumerator").toInteger(1);
    shot.exposureDenominator = o.value("exposureDenominator").toInteger(125);
    shot.fNumber = o.value("fNumber").toDouble(5.6);
    shot.iso = o.value("iso").toInt(100);
    shot.exposureBias = o.value("exposureBias").toDouble();
    shot.flash = o.value("flash").toInt(0x10);
    shot.focalLength = o.value("focalLength").toInt(50);
    shot.orientation = o.value("orientation").toInt(1);
    shot.jpeg = o.value("jpeg").toBool(true);
    shot.raw = o.value("raw").toBool();
    return shot;
}

} // namespace

void CardStore::setStateFile(const QString& path) {
    QMutexLocker lock(&state().mutex);
    state().path = path;
}

void CardStore::saveState(const VirtualCamera* camera, qint64 nowMs) {
    QString path;
    {
        QMutexLocker lock(&state().mutex);
        path = state().path;
    }
    // The path lock must be released by now: forCamera() holds the registry's mutex while
    // restoreFrom() takes the path's, so nesting them the other way round could deadlock. The
    // shared pointer keeps the card alive if release() runs during the save.
    const auto card = existing(camera);
    if (path.isEmpty() || !card)
        return;
    // QSaveFile replaces the target only in commit(), so an interrupted save leaves the previous
    // state readable.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(card->toJson(nowMs));
        file.commit();
    }
}

bool CardStore::restoreFrom(qint64 nowMs) {
    QString path;
    {
        QMutexLocker lock(&state().mutex);
        path = state().path;
    }
    QFile file(path);
    return !path.isEmpty() && file.open(QIODevice::ReadOnly) && restore(file.readAll(), nowMs);
}

// Visibility times, announcements and planned faults are not written, so a file still waiting to
// appear is visible after a restore.
QByteArray CardStore::toJson(qint64 nowMs) const {
    QMutexLocker lock(&m_mutex);
    QJsonArray files;
    for (const CardFile& f : m_files) {
        files.append(QJsonObject{{"path", f.path},
                                 {"entry", f.entry},
                                 {"kind", int(f.kind)},
                                 {"shot", shotToJson(f.shot)},
                                 {"seed", qint64(f.seed)},
                                 {"bytes", QString::fromLatin1(f.bytes.toBase64())},
                                 {"size", f.size},
                                 {"thumbnail", QString::fromLatin1(f.thumbnail.toBase64())}});
    }
    const QJsonObject card{{"canon", m_canon},
                           {"seed", qint64(m_seed)},
                           {"nextNumber", m_nextNumber},
                           {"nextKey", m_nextKey},
                           {"cameraClockMs", nowMs - m_originMs},
                           {"files", files}};
    return QJsonDocument(card).toJson(QJsonDocument::Compact);
}

// Everything is parsed into a local list first, so rejected content leaves the card as it was.
// Unparsable text gives an empty object and fails the first check, as does a card of the other
// brand.
bool CardStore::restore(const QByteArray& json, qint64 nowMs) {
    const QJsonObject card = QJsonDocument::fromJson(json).object();
    if (card.isEmpty() || card.value("canon").toBool() != m_canon || !card.value("files").isArray())
        return false;
    QList<CardFile> files;
    for (const QJsonValue& value : card.value("files").toArray()) {
        const QJsonObject o = value.toObject();
        // A missing kind becomes -1. The check relies on Jpeg and Generated being the lowest and
        // highest values, and saved numbers keep their meaning only while the enum keeps its
        // order.
        const int kind = o.value("kind").toInt(-1);
        if (o.value("entry").toString().isEmpty() || kind < int(CardFile::Kind::Jpeg) ||
            kind > int(CardFile::Kind::Generated))
            return false;
        CardFile file;
        file.path = o.value("path").toString();
        file.entry = o.value("entry").toString();
        file.kind = CardFile::Kind(kind);
        file.shot = shotFromJson(o.value("shot").toObject());
        file.seed = quint32(o.value("seed").toInteger());
        file.bytes = QByteArray::fromBase64(o.value("bytes").toString().toLatin1());
        file.size = o.value("size").toInteger();
        file.thumbnail = QByteArray::fromBase64(o.value("thumbnail").toString().toLatin1());
        // The lowest time passes every visibility test, and announced keeps old files from being
        // reported as new.
        file.visibleAtMs = std::numeric_limits<qint64>::min();
        file.announced = true;
        files << file;
    }
    QMutexLocker lock(&m_mutex);
    m_files = files;
    // The cache is keyed by entry, so bytes of a replaced file could otherwise be served for a
    // restored one.
    m_cache.clear();
    m_nextNumber = card.value("nextNumber").toInt(m_nextNumber);
    m_nextKey = card.value("nextKey").toInt(m_nextKey);
    // The camera's clock goes on from where it stood.
    m_originMs = nowMs - card.value("cameraClockMs").toInteger(0);
    return true;
}

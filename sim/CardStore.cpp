#include "sim/CardStore.h"

#include "sim/CardMedia.h"
#include "sim/VirtualCamera.h"

#include <QHash>
#include <algorithm>
#include <limits>

namespace {

struct Registry {
    QMutex mutex;
    QHash<const VirtualCamera*, std::shared_ptr<CardStore>> cards;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

} // namespace

CardStore::CardStore(bool canon, quint32 seed, qint64 originMs)
    : m_canon(canon)
    , m_seed(seed)
    , m_originMs(originMs)
    , m_nextKey(int(1000 + seed % 9000)) {}

std::shared_ptr<CardStore> CardStore::forCamera(const VirtualCamera& camera, quint32 seed,
                                                qint64 nowMs) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    auto& card = r.cards[&camera];
    if (!card) {
        card = std::make_shared<CardStore>(camera.personality().brand == Personality::Brand::Canon,
                                           seed, nowMs);
        const CardShot shot = CardShot::fromCamera(camera, 0);
        for (int i = 0; i < kInitialPictures; ++i)
            card->addShot(shot, std::numeric_limits<qint64>::min());
        card->takeNewEntries(std::numeric_limits<qint64>::max());
    }
    return card;
}

std::shared_ptr<CardStore> CardStore::existing(const VirtualCamera* camera) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    return r.cards.value(camera);
}

void CardStore::release(const VirtualCamera* camera) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.cards.remove(camera);
}

QString CardStore::folder() const {
    return m_canon ? QStringLiteral("/DCIM/100CANON") : QStringLiteral("/DCIM/100NIKON");
}

QString CardStore::nextName(const QString& prefix, const QString& extension) {
    return QStringLiteral("%1_%2.%3")
        .arg(prefix)
        .arg(m_nextNumber++, 4, 10, QLatin1Char('0'))
        .arg(extension);
}

CardFile& CardStore::append(CardFile file, const QString& name) {
    file.path = folder() + QLatin1Char('/') + name;
    file.entry = m_canon ? QStringLiteral("%1,%2").arg(m_nextKey++).arg(file.path) : file.path;
    m_files.append(std::move(file));
    return m_files.last();
}

QStringList CardStore::addShot(const CardShot& shot, qint64 visibleAtMs) {
    QMutexLocker lock(&m_mutex);
    const QString prefix = m_canon ? QStringLiteral("IMG") : QStringLiteral("DSC");
    const int number = m_nextNumber++;
    const auto nameWith = [&](const QString& extension) {
        return QStringLiteral("%1_%2.%3")
            .arg(prefix)
            .arg(number, 4, 10, QLatin1Char('0'))
            .arg(extension);
    };
    QStringList entries;
    CardFile file;
    file.visibleAtMs = visibleAtMs;
    file.shot = shot;
    file.seed = m_seed * 7919u + quint32(number);
    if (shot.jpeg) {
        file.kind = CardFile::Kind::Jpeg;
        entries << append(file, nameWith(QStringLiteral("JPG"))).entry;
    }
    if (shot.raw) {
        file.kind = CardFile::Kind::Raw;
        entries << append(file, nameWith(m_canon ? QStringLiteral("CR2") : QStringLiteral("NEF")))
                       .entry;
    }
    return entries;
}

QString CardStore::addFile(const QString& extension, qint64 visibleAtMs, const QByteArray& bytes,
                           const QByteArray& thumbnail) {
    QMutexLocker lock(&m_mutex);
    const bool movie = extension.compare(QLatin1String("MOV"), Qt::CaseInsensitive) == 0 ||
                       extension.compare(QLatin1String("MP4"), Qt::CaseInsensitive) == 0;
    const QString prefix =
        m_canon ? (movie ? QStringLiteral("MVI") : QStringLiteral("IMG")) : QStringLiteral("DSC");
    CardFile file;
    file.kind = CardFile::Kind::Supplied;
    file.visibleAtMs = visibleAtMs;
    file.bytes = bytes;
    file.thumbnail = thumbnail;
    file.seed = m_seed * 7919u + quint32(m_nextNumber);
    return append(std::move(file), nextName(prefix, extension.toUpper())).entry;
}

CardFile* CardStore::find(const QString& entry, qint64 nowMs) {
    for (CardFile& file : m_files) {
        if (file.visibleAtMs <= nowMs && (file.entry == entry || file.path == entry))
            return &file;
    }
    return nullptr;
}

QStringList CardStore::entries(qint64 nowMs) const {
    QMutexLocker lock(&m_mutex);
    QStringList result;
    for (const CardFile& file : m_files) {
        if (file.visibleAtMs <= nowMs)
            result << file.entry;
    }
    return result;
}

bool CardStore::hasNewEntries(qint64 nowMs) const {
    QMutexLocker lock(&m_mutex);
    return std::any_of(m_files.cbegin(), m_files.cend(), [nowMs](const CardFile& file) {
        return !file.announced && file.visibleAtMs <= nowMs;
    });
}

QStringList CardStore::takeNewEntries(qint64 nowMs) {
    QMutexLocker lock(&m_mutex);
    QStringList result;
    for (CardFile& file : m_files) {
        if (!file.announced && file.visibleAtMs <= nowMs) {
            file.announced = true;
            result << file.entry;
        }
    }
    return result;
}

std::optional<QByteArray> CardStore::fullFile(const QString& entry, qint64 nowMs) {
    QMutexLocker lock(&m_mutex);
    CardFile* file = find(entry, nowMs);
    if (!file)
        return std::nullopt;
    if (file->kind == CardFile::Kind::Supplied)
        return file->bytes;
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        if (it->first == file->entry) {
            m_cache.splice(m_cache.begin(), m_cache, it);
            return m_cache.front().second;
        }
    }
    QByteArray bytes = file->kind == CardFile::Kind::Raw ? CardMedia::raw(file->shot, file->seed)
                                                         : CardMedia::jpeg(file->shot, file->seed);
    m_cache.emplace_front(file->entry, bytes);
    if (m_cache.size() > kCacheSize)
        m_cache.pop_back();
    return bytes;
}

std::optional<QByteArray> CardStore::thumbnail(const QString& entry, qint64 nowMs) {
    QMutexLocker lock(&m_mutex);
    CardFile* file = find(entry, nowMs);
    if (!file)
        return std::nullopt;
    if (!file->thumbnail.isEmpty())
        return file->thumbnail;
    return CardMedia::thumbnail(file->seed);
}

bool CardStore::remove(const QString& entry, qint64 nowMs) {
    QMutexLocker lock(&m_mutex);
    CardFile* file = find(entry, nowMs);
    if (!file)
        return false;
    const QString key = file->entry;
    m_cache.remove_if([&key](const auto& cached) { return cached.first == key; });
    m_files.removeIf([&key](const CardFile& f) { return f.entry == key; });
    return true;
}

/*
 * Keeps one memory card per simulated camera. forCamera() makes the card at first use, from saved
 * state if that can be restored and otherwise from the layout for new cards. Requests name a file
 * by its entry; find() looks it up among the files visible at nowMs, and its contents are stored
 * bytes, pictures made by CardMedia, or just a seed and size. The registry's mutex guards the map
 * and layout, a card's m_mutex its files, counters and cache. find(), append(), place() and
 * nextName() take no lock, so their callers hold m_mutex.
 */
#include "sim/CardStore.h"

#include "sim/CardMedia.h"
#include "sim/VirtualCamera.h"

#include <QHash>
#include <algorithm>
#include <limits>

namespace {

// Cards are keyed by the camera's address, so release() has to run before another camera can be
// created at that address, or it would be given the old card.
struct Registry {
    QMutex mutex;
    QHash<const VirtualCamera*, std::shared_ptr<CardStore>> cards;
    CardLayout layout;
};

// Stand-in bytes for a movie: the card's movies are listed and fetched, not
// played.
QByteArray movieBytes(const QString& name) {
    // QByteArrayLiteral keeps the leading zero bytes, where a plain C string would end at the
    // first. The text is split because f is a hex digit: joined up, the escape would swallow it.
    return QByteArrayLiteral("\0\0\0\x14"
                             "ftypqt  ") +
           name.toLatin1();
}

Registry& registry() {
    static Registry instance;
    return instance;
}

} // namespace

// The first key lies between 1000 and 9999: seed 12345 leaves 3345 and gives 4345.
CardStore::CardStore(bool canon, quint32 seed, qint64 originMs)
    : m_canon(canon)
    , m_seed(seed)
    , m_originMs(originMs)
    , m_nextKey(int(1000 + seed % 9000)) {}

// The registry stays locked while a card is made and filled, so two callers cannot create two
// cards for one camera. The path's and the card's mutexes are taken inside this lock.
std::shared_ptr<CardStore> CardStore::forCamera(const VirtualCamera& camera, quint32 seed,
                                                qint64 nowMs) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    // operator[] inserts a null pointer for an unknown camera; the reference stays valid because
    // nothing else can change the map under the lock.
    auto& card = r.cards[&camera];
    if (!card) {
        card = std::make_shared<CardStore>(camera.personality().brand == Personality::Brand::Canon,
                                           seed, nowMs);
        // A restored card ignores the layout, its faults included. r.layout is read directly
        // because layoutForNewCards() would lock the same mutex again.
        if (!card->restoreFrom(nowMs))
            card->fill(r.layout, CardShot::fromCamera(camera, 0));
    }
    return card;
}

// "files:250" plans 250 files and "large:16" a file of 16 MiB. An unknown word, a missing number
// or one out of range gives nullopt.
std::optional<CardLayout> CardLayout::parse(QStringView text) {
    CardLayout layout;
    if (text == u"fresh")
        return layout;
    if (text == u"album") {
        layout.kind = Kind::Album;
        return layout;
    }
    if (text.startsWith(u"files:")) {
        bool ok = false;
        const int count = text.mid(6).toInt(&ok);
        if (!ok || count < 1 || count > 100000)
            return std::nullopt;
        layout.kind = Kind::Files;
        layout.fileCount = count;
        return layout;
    }
    if (text.startsWith(u"large:")) {
        bool ok = false;
        const int mebibytes = text.mid(6).toInt(&ok);
        if (!ok || mebibytes < 1 || mebibytes > 4096)
            return std::nullopt;
        layout.kind = Kind::Large;
        // For Large, fileCount holds mebibytes, and fill() reads it that way.
        layout.fileCount = mebibytes;
        return layout;
    }
    return std::nullopt;
}

// Cards that already exist keep their contents; only later calls of forCamera() that create a card
// see this.
void CardStore::setLayoutForNewCards(const CardLayout& layout) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.layout = layout;
}

CardLayout CardStore::layoutForNewCards() {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    return r.layout;
}

// Adds files without clearing any, so it expects an empty card. After a failed restore that holds,
// since restore() changes nothing when it returns false.
void CardStore::fill(const CardLayout& layout, const CardShot& shot) {
    switch (layout.kind) {
    case CardLayout::Kind::Fresh:
        for (int i = 0; i < kInitialPictures; ++i)
            addShot(shot, std::numeric_limits<qint64>::min());
        break;
    case CardLayout::Kind::Album:
        fillAlbum(shot);
        break;
    case CardLayout::Kind::Files:
        fillFiles(layout.fileCount, shot);
        break;
    case CardLayout::Kind::Large: {
        for (int i = 0; i < kInitialPictures; ++i)
            addShot(shot, std::numeric_limits<qint64>::min());
        // Locked only now because addShot() takes the mutex itself. The braces of the case release
        // it before it is locked again below the switch.
        QMutexLocker lock(&m_mutex);
        CardFile file;
        file.kind = CardFile::Kind::Generated;
        file.visibleAtMs = std::numeric_limits<qint64>::min();
        // Read before nextName() moves the number on, so the seed belongs to the number in the
        // file's name.
        file.seed = m_seed * 7919u + quint32(m_nextNumber);
        // The cast comes first because 4096 * 1024 * 1024 does not fit in an int.
        file.size = qint64(layout.fileCount) * 1024 * 1024;
        append(std::move(file), nextName(m_canon ? QStringLiteral("MVI") : QStringLiteral("DSC"),
                                         QStringLiteral("MOV")));
        break;
    }
    }
    QMutexLocker lock(&m_mutex);
    for (CardFile& file : m_files) {
        // Faults are looked up by card path, not by entry, as a Canon entry also carries a key
        // that depends on the seed. A path not listed gets 0 failures.
        file.thumbnailFailures = layout.thumbnailFaults.value(file.path, 0);
        file.deleteFails = layout.deleteFaults.contains(file.path);
        file.announced = true; // on the card before the box started
    }
}

// Unlike append(), this takes folder and key from the caller and leaves both counters alone. Key
// 4345 gives the entry "4345,/DCIM/100CANON/IMG_0001.JPG"; without a key the entry is the path.
// The returned reference holds only until m_files changes.
CardFile& CardStore::place(CardFile file, const QString& folder, const QString& name,
                           const std::optional<QString>& key) {
    file.path = folder + QLatin1Char('/') + name;
    file.entry = key ? *key + QLatin1Char(',') + file.path : file.path;
    file.visibleAtMs = std::numeric_limits<qint64>::min();
    if (file.kind == CardFile::Kind::Supplied && file.bytes.isEmpty())
        file.bytes = movieBytes(name);
    m_files.append(std::move(file));
    return m_files.last();
}

namespace {
// Decides by the text after the last dot, in either case; an extension not listed counts as Jpeg.
CardFile::Kind kindOf(const QString& name) {
    const QString ext = name.section(u'.', -1).toUpper();
    if (ext == u"CR2" || ext == u"NEF")
        return CardFile::Kind::Raw;
    if (ext == u"MOV" || ext == u"MP4" || ext == u"AVI")
        return CardFile::Kind::Supplied;
    return CardFile::Kind::Jpeg;
}
} // namespace

void CardStore::fillAlbum(const CardShot& shot) {
    QMutexLocker lock(&m_mutex);
    struct Planned {
        int folder;             // 100CANON + folder
        const char* name;       // Canon name; Nikon names swap IMG/MVI for DSC
        std::optional<int> key; // offset from the first key; none: no key
        const char* ownKey;     // a key that is not a number
    };
    // The box reports a picture a second time, from a second folder and
    // under the next key: offsets 1 and 6 are such copies. Offset 200 is
    // another picture of the same name; 999 has fewer digits than the rest.
    static const Planned kCanon[] = {
        {0, "IMG_0001.JPG", 0, nullptr},         {1, "IMG_0001.JPG", 1, nullptr},
        {0, "IMG_0001.CR2", 2, nullptr},         {0, "IMG_0002.JPG", 3, nullptr},
        {0, "IMG_0003.JPG", 4, nullptr},         {0, "IMG_0003.CR2", 5, nullptr},
        {1, "IMG_0003.CR2", 6, nullptr},         {0, "MVI_0004.MOV", 7, nullptr},
        {0, "IMG_0005.JPG", 8, nullptr},         {0, "MVI_0006.MP4", 9, nullptr},
        {0, "MVI_0007.AVI", 10, nullptr},        {1, "IMG_0002.JPG", 200, nullptr},
        {0, "IMG_0008.JPG", -1, nullptr},        {2, "IMG_0009.JPG", std::nullopt, nullptr},
        {2, "IMG_0010.JPG", std::nullopt, "X1"},
    };
    // Nikon boxes name files by card path alone: the same name in two
    // folders is two pictures.
    static const Planned kNikon[] = {
        {0, "DSC_0001.JPG", {}, nullptr}, {0, "DSC_0001.NEF", {}, nullptr},
        {0, "DSC_0002.JPG", {}, nullptr}, {0, "DSC_0003.MOV", {}, nullptr},
        {0, "DSC_0004.JPG", {}, nullptr}, {1, "DSC_0001.JPG", {}, nullptr},
        {1, "DSC_0005.JPG", {}, nullptr},
    };
    // The keys in the table are offsets from this value, so m_nextKey is not moved until all files
    // are placed.
    const int firstKey = m_nextKey;
    const auto folderName = [this](int offset) {
        return QStringLiteral("/DCIM/%1%2")
            .arg(100 + offset)
            .arg(m_canon ? QStringLiteral("CANON") : QStringLiteral("NIKON"));
    };
    int number = 0;
    const auto plant = [&](const Planned& planned) {
        CardFile file;
        const QString name = QString::fromLatin1(planned.name);
        file.kind = kindOf(name);
        file.shot = shot;
        // The seed depends on the row's position, so inserting or moving a row changes the seeds
        // of the rows after it.
        file.seed = m_seed * 7919u + quint32(++number) * 31u;
        std::optional<QString> key;
        // ownKey wins over an offset. A negative offset selects the fixed 999; otherwise, with a
        // first key of 4345, offset 200 gives 4545. Nikon files drop the key when placed.
        if (planned.ownKey)
            key = QString::fromLatin1(planned.ownKey);
        else if (planned.key)
            key = QString::number(*planned.key < 0 ? 999 : firstKey + *planned.key);
        place(std::move(file), folderName(planned.folder), name, m_canon ? key : std::nullopt);
    };
    if (m_canon) {
        for (const Planned& planned : kCanon)
            plant(planned);
        // One past the highest offset, 200, so that later shots get unused keys.
        m_nextKey = firstKey + 201;
    } else {
        for (const Planned& planned : kNikon)
            plant(planned);
    }
    // The highest number planted is 10, so the next shot does not repeat a name.
    m_nextNumber = 11;
}

void CardStore::fillFiles(int count, const CardShot& shot) {
    QMutexLocker lock(&m_mutex);
    const QString brand = m_canon ? QStringLiteral("CANON") : QStringLiteral("NIKON");
    const QString prefix = m_canon ? QStringLiteral("IMG") : QStringLiteral("DSC");
    for (int i = 0; i < count; ++i) {
        // The cases cannot overlap, as 25 and 75 end in 5 and raw files fall on 9. Each full fifty
        // holds one movie, five raw files and 44 JPEGs.
        const QString ext = i % 50 == 25 ? QStringLiteral("MOV")
                            : i % 10 == 9
                                ? (m_canon ? QStringLiteral("CR2") : QStringLiteral("NEF"))
                                : QStringLiteral("JPG");
        // Numbers run from 0001 to 9999 and start again: i = 9999 is 0001 once more, but in folder
        // 109, so its path differs from that of i = 0.
        const QString name = QStringLiteral("%1_%2.%3")
                                 .arg(prefix)
                                 .arg(i % 9999 + 1, 4, 10, QLatin1Char('0'))
                                 .arg(ext);
        CardFile file;
        file.kind = kindOf(name);
        file.shot = shot;
        file.seed = m_seed * 7919u + quint32(i + 1) * 31u;
        // A thousand files share a folder: i = 999 is in 100, i = 1000 in 101.
        const QString folder = QStringLiteral("/DCIM/%1%2").arg(100 + i / 1000).arg(brand);
        place(std::move(file), folder, name,
              m_canon ? std::optional<QString>(QString::number(m_nextKey++)) : std::nullopt);
    }
    m_nextNumber = count % 9999 + 1;
}

// A positive count is used up, so 2 fails two requests and then lets them through. A negative
// count is never lowered and fails every time.
bool CardStore::takeThumbnailFault(const QString& entry, qint64 nowMs) {
    QMutexLocker lock(&m_mutex);
    CardFile* file = find(entry, nowMs);
    if (!file || file->thumbnailFailures == 0)
        return false;
    if (file->thumbnailFailures > 0)
        --file->thumbnailFailures;
    return true;
}

// Unlike a thumbnail fault this is not used up, and remove() does not look at it.
bool CardStore::deleteFault(const QString& entry, qint64 nowMs) {
    QMutexLocker lock(&m_mutex);
    CardFile* file = find(entry, nowMs);
    return file && file->deleteFails;
}

// value() gives a null pointer for an unknown camera and, unlike operator[], adds no entry to the
// map.
std::shared_ptr<CardStore> CardStore::existing(const VirtualCamera* camera) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    return r.cards.value(camera);
}

// Whoever still holds the shared pointer keeps the card; a later forCamera() builds or restores
// another.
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

// Takes the file by value, so addShot() can pass the same one twice. For Canon each call uses up a
// key, so a JPEG and its raw file have different ones.
CardFile& CardStore::append(CardFile file, const QString& name) {
    file.path = folder() + QLatin1Char('/') + name;
    file.entry = m_canon ? QStringLiteral("%1,%2").arg(m_nextKey++).arg(file.path) : file.path;
    m_files.append(std::move(file));
    return m_files.last();
}

QStringList CardStore::addShot(const CardShot& shot, qint64 visibleAtMs) {
    QMutexLocker lock(&m_mutex);
    const QString prefix = m_canon ? QStringLiteral("IMG") : QStringLiteral("DSC");
    // Taken once for the whole shot, so JPEG and raw share number and seed: IMG_0012.JPG and
    // IMG_0012.CR2. A shot with neither still uses up a number and returns an empty list.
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

// Matches the full entry or the bare card path, and the first match wins. A file not yet visible
// counts as absent. The pointer holds only while m_mutex is held and m_files is unchanged.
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

// Each file is reported once, at the first call after it becomes visible; hasNewEntries() makes
// the same test without marking anything.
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

// Files that become visible later are left unmarked, so they are still reported.
void CardStore::forgetNewEntries(qint64 nowMs) {
    QMutexLocker lock(&m_mutex);
    for (CardFile& file : m_files) {
        if (file.visibleAtMs <= nowMs)
            file.announced = true;
    }
}

std::optional<QByteArray> CardStore::fullFile(const QString& entry, qint64 nowMs) {
    QMutexLocker lock(&m_mutex);
    CardFile* file = find(entry, nowMs);
    if (!file)
        return std::nullopt;
    if (file->kind == CardFile::Kind::Supplied)
        return file->bytes;
    // Empty but not nullopt: the file exists, and generatedFile() gives the seed and size from
    // which its bytes are made.
    if (file->kind == CardFile::Kind::Generated)
        return QByteArray();
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        if (it->first == file->entry) {
            // Moving a hit to the front keeps the list in order of use, so pop_back() below drops
            // the picture unused for longest.
            m_cache.splice(m_cache.begin(), m_cache, it);
            return m_cache.front().second;
        }
    }
    // Made with the mutex held, so a second request for the same file waits and then finds it in
    // the cache.
    QByteArray bytes = file->kind == CardFile::Kind::Raw ? CardMedia::raw(file->shot, file->seed)
                                                         : CardMedia::jpeg(file->shot, file->seed);
    m_cache.emplace_front(file->entry, bytes);
    if (m_cache.size() > kCacheSize)
        m_cache.pop_back();
    return bytes;
}

std::optional<GeneratedBytes> CardStore::generatedFile(const QString& entry, qint64 nowMs) {
    QMutexLocker lock(&m_mutex);
    const CardFile* file = find(entry, nowMs);
    if (!file || file->kind != CardFile::Kind::Generated)
        return std::nullopt;
    return GeneratedBytes{file->seed, file->size};
}

std::optional<QByteArray> CardStore::thumbnail(const QString& entry, qint64 nowMs) {
    QMutexLocker lock(&m_mutex);
    CardFile* file = find(entry, nowMs);
    if (!file)
        return std::nullopt;
    if (!file->thumbnail.isEmpty())
        return file->thumbnail;
    // Depends on the seed alone, so a JPEG and a raw file from one shot show the same thumbnail.
    return CardMedia::thumbnail(file->seed);
}

bool CardStore::remove(const QString& entry, qint64 nowMs) {
    QMutexLocker lock(&m_mutex);
    CardFile* file = find(entry, nowMs);
    if (!file)
        return false;
    // A copy, because removeIf() destroys the file that the pointer refers to while the key is
    // still being compared. It also turns a bare path into the entry used by the cache.
    const QString key = file->entry;
    m_cache.remove_if([&key](const auto& cached) { return cached.first == key; });
    m_files.removeIf([&key](const CardFile& f) { return f.entry == key; });
    return true;
}

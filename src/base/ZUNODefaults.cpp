#include "base/ZUNODefaults.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <utility>

namespace {

// One QSettings per call: instances are not thread-safe, while distinct
// instances on the same file are. The names are given explicitly so that the
// store does not depend on how the application object was named.
QString& storeName() {
    // Returned by reference so that setStoreName() can replace it; each Store built afterwards
    // opens the file of the new name.
    static QString name = QString::fromLatin1(ZUNODefaults::kApplicationName);
    return name;
}

// Meant to live for one call only. Its constructor reads storeName() every time, so no instance
// outlasts a change of name.
class Store : public QSettings {
public:
    Store()
        : QSettings(QSettings::NativeFormat, QSettings::UserScope,
                    QString::fromLatin1(ZUNODefaults::kOrganizationName), storeName()) {}
};

// The box address is read for every exchange with the box; opening the store
// each time costs more than the exchange itself on a fast link. This process
// is the only writer of its store, so a copy that every write of the key
// drops stays true.
struct AddressCache {
    QMutex mutex;
    // Empty means "not read yet". An address that was read but is absent from the store is held as
    // a null string, which is a different state.
    std::optional<QString> address;

    void drop() {
        QMutexLocker lock(&mutex);
        address.reset();
    }
};

AddressCache& addressCache() {
    static AddressCache cache;
    return cache;
}

} // namespace

// The cached address belongs to the previous store, so it is dropped once the new name is in
// place. The name itself has no lock: call this while no other thread uses the preferences.
void ZUNODefaults::setStoreName(const QString& applicationName) {
    storeName() = applicationName;
    addressCache().drop();
}

QVariant ZUNODefaults::objectForKey(const QString& key) {
    return Store().value(key);
}

// Whether the store already holds `value` under `key`: the same value, or,
// for a value the native format keeps as text, the same text.
static bool holds(const QSettings& settings, const QVariant& value, const QString& key) {
    if (!settings.contains(key))
        return !value.isValid();
    const QVariant current = settings.value(key);
    if (!value.isValid())
        return false;
    if (current == value)
        return true;
    return current.typeId() == QMetaType::QString && value.canConvert<QString>() &&
           value.typeId() != QMetaType::QStringList && current.toString() == value.toString();
}

bool ZUNODefaults::setAndSyncObject(const QVariant& value, const QString& key) {
    return setAndSyncObjects({{key, value}});
}

bool ZUNODefaults::setAndSyncObjects(const QList<Entry>& entries) {
    Store settings;
    // Each sync rewrites the file and flushes it to disk twice (its lock and
    // itself), milliseconds on a busy disk: writes that change nothing, as
    // most of the launch's resets and the connection's records are, are
    // left out, and related ones share a sync.
    bool changed = false;
    bool addressChanged = false;
    for (const auto& [key, value] : entries) {
        if (holds(settings, value, key))
            continue;
        changed = true;
        addressChanged |= key == QLatin1String(kCameraIPAddressKey);
        if (value.isValid())
            settings.setValue(key, value);
        else
            settings.remove(key);
    }
    if (changed)
        settings.sync();
    if (addressChanged)
        addressCache().drop();
    return settings.status() == QSettings::NoError;
}

bool ZUNODefaults::toolbarStatus() {
    return value(Settings::toolbarStatus);
}

bool ZUNODefaults::setToobarStatus(bool stored) {
    return setValue(Settings::toolbarStatus, stored);
}

QString ZUNODefaults::ipAddress() {
    AddressCache& cache = addressCache();
    {
        QMutexLocker lock(&cache.mutex);
        if (cache.address)
            return *cache.address;
    }
    const QString address = value(Settings::ipAddress);
    QMutexLocker lock(&cache.mutex);
    cache.address = address;
    return address;
}

bool ZUNODefaults::setIPAddress(const QVariant& stored) {
    return setValue(Settings::ipAddress, stored);
}

bool ZUNODefaults::autoAlbum() {
    return value(Settings::autoAlbum) && autoDownload() && autoThumbnails();
}

bool ZUNODefaults::setAutoAlbum(const QVariant& stored) {
    return setValue(Settings::autoAlbum, stored);
}

bool ZUNODefaults::autoDownload() {
    return value(Settings::autoDownload) && autoThumbnails();
}

bool ZUNODefaults::setAutoDownload(const QVariant& stored) {
    return setValue(Settings::autoDownload, stored);
}

qint64 ZUNODefaults::liveViewFrameRate() {
    // Each frame costs the box, the link and the processor: a rate the eye
    // follows, not what loopback allows, unless the user asks for that.
    const qint64 rate = value(Settings::liveViewFrameRate);
    return rate == 0 || rate == 15 || rate == 30 || rate == 60 ? rate : 30;
}

bool ZUNODefaults::setLiveViewFrameRate(const QVariant& stored) {
    return setValue(Settings::liveViewFrameRate, stored);
}

bool ZUNODefaults::getRouterConnectOpen() {
    return value(Settings::getRouterConnectOpen);
}

bool ZUNODefaults::setRouterConnectOpen(bool stored) {
    return setValue(Settings::getRouterConnectOpen, stored);
}

bool ZUNODefaults::removeImageDownloadPosition() {
    return setValue(Settings::imageDownloadPosition, QVariant());
}

#include "base/ZUNODefaults.h"

#include "base/PreferenceValue.h"
#include "base/RouterList.h"
#include "base/ThreadHop.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <memory>

namespace {

// One QSettings per call: instances are not thread-safe, while distinct
// instances on the same file are. The names are given explicitly so that the
// store does not depend on how the application object was named.
QString& storeName() {
    static QString name = QString::fromLatin1(ZUNODefaults::kApplicationName);
    return name;
}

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

void ZUNODefaults::setStoreName(const QString& applicationName) {
    storeName() = applicationName;
    addressCache().drop();
}

namespace {

QVariant stored(const char* key) {
    return ZUNODefaults::objectForKey(QString::fromLatin1(key));
}

bool store(const char* key, const QVariant& value) {
    return ZUNODefaults::setAndSyncObject(value, QString::fromLatin1(key));
}

QString text(const char* key) {
    const QVariant value = stored(key);
    return value.isValid() ? PreferenceValue::toText(value) : QString();
}

qint64 number(const char* key, qint64 absent) {
    const QVariant value = stored(key);
    return value.isValid() ? PreferenceValue::toNumber(value) : absent;
}

std::optional<qint64> optionalNumber(const char* key) {
    const QVariant value = stored(key);
    if (!value.isValid())
        return std::nullopt;
    return PreferenceValue::toNumber(value);
}

bool flag(const char* key, bool absent) {
    const QVariant value = stored(key);
    return value.isValid() ? PreferenceValue::toBool(value) : absent;
}

double real(const char* key) {
    return PreferenceValue::toDouble(stored(key));
}

// Every read-modify-write of the network list holds this lock. Recursive
// because, without an application event loop, a completion runs at once,
// inside the operation that asked for it.
QRecursiveMutex& routerListMutex() {
    static QRecursiveMutex mutex;
    return mutex;
}

QVariantList storedRouterList() {
    return stored(ZUNODefaults::kAddNewRouterKey).toList();
}

bool storeRouterList(const QVariantList& list) {
    return store(ZUNODefaults::kAddNewRouterKey, QVariant(list));
}

// Passwords of networks whose last record is gone are deleted with them.
void forgetPasswords(const QStringList& names) {
    for (const QString& name : names)
        CredentialStore::deletePassword(name);
}

void deliverOk(const CredentialStore::Completion& done, const QObject* context,
               const QString& password = QString()) {
    if (!done)
        return;
    CredentialResult result;
    result.ok = true;
    result.password = password;
    // Later and on the caller's thread, like every credential completion, so
    // that a caller sees one behaviour whether or not the store was asked.
    ThreadHop::toCurrentThread(context).post([done, result] { done(result); });
}

} // namespace

QVariant ZUNODefaults::objectForKey(const QString& key) {
    return Store().value(key);
}

bool ZUNODefaults::setAndSyncObject(const QVariant& value, const QString& key) {
    Store settings;
    if (value.isValid())
        settings.setValue(key, value);
    else
        settings.remove(key);
    settings.sync();
    if (key == QLatin1String(kCameraIPAddressKey))
        addressCache().drop();
    return settings.status() == QSettings::NoError;
}

// Camera identity and box.

QString ZUNODefaults::cameraName() {
    return text(kCameraNameKey);
}

bool ZUNODefaults::setCameraName(const QVariant& value) {
    return store(kCameraNameKey, value);
}

QString ZUNODefaults::cameraModel() {
    return text(kCameraModelKey);
}

bool ZUNODefaults::setCameraModel(const QVariant& value) {
    return store(kCameraModelKey, value);
}

bool ZUNODefaults::toolbarStatus() {
    return flag(kCameraToobarKey, true);
}

bool ZUNODefaults::setToobarStatus(bool value) {
    return store(kCameraToobarKey, value);
}

QString ZUNODefaults::ipAddress() {
    AddressCache& cache = addressCache();
    {
        QMutexLocker lock(&cache.mutex);
        if (cache.address)
            return *cache.address;
    }
    const QString address = text(kCameraIPAddressKey);
    QMutexLocker lock(&cache.mutex);
    cache.address = address;
    return address;
}

bool ZUNODefaults::setIPAddress(const QVariant& value) {
    return store(kCameraIPAddressKey, value);
}

double ZUNODefaults::cameraLatitude() {
    return real(kCameraLatitudeKey);
}

bool ZUNODefaults::setCameraLatitude(const QVariant& value) {
    return store(kCameraLatitudeKey, value);
}

double ZUNODefaults::cameraLongitude() {
    return real(kCameraLongitudeKey);
}

bool ZUNODefaults::setCameraLongitude(const QVariant& value) {
    return store(kCameraLongitudeKey, value);
}

QString ZUNODefaults::firmWareVersion() {
    return text(kVersionKey);
}

bool ZUNODefaults::setFirmWareVersion(const QVariant& value) {
    return store(kVersionKey, value);
}

bool ZUNODefaults::modeSettable() {
    return flag(kModeSettableKey, false);
}

bool ZUNODefaults::setModeSettable(const QVariant& value) {
    return store(kModeSettableKey, value);
}

qint64 ZUNODefaults::propertyStatus() {
    return number(kPropertyStatusKey, 0);
}

bool ZUNODefaults::setPropertyStatus(const QVariant& value) {
    return store(kPropertyStatusKey, value);
}

qint64 ZUNODefaults::functionStatus() {
    return number(kFunctionStatusKey, 0);
}

bool ZUNODefaults::setFunctionStatus(const QVariant& value) {
    return store(kFunctionStatusKey, value);
}

// Capture review and download.

bool ZUNODefaults::autoAlbum() {
    return flag(kAutoAlbumKey, false) && autoDownload() && autoThumbnails();
}

bool ZUNODefaults::setAutoAlbum(const QVariant& value) {
    return store(kAutoAlbumKey, value);
}

bool ZUNODefaults::autoDownload() {
    return flag(kAutoDownloadKey, false) && autoThumbnails();
}

bool ZUNODefaults::setAutoDownload(const QVariant& value) {
    return store(kAutoDownloadKey, value);
}

bool ZUNODefaults::autoRename() {
    return flag(kAutoRenameKey, false);
}

bool ZUNODefaults::setAutoRename(const QVariant& value) {
    return store(kAutoRenameKey, value);
}

bool ZUNODefaults::autoThumbnails() {
    return flag(kAutoThumbnailsKey, true);
}

bool ZUNODefaults::setAutoThumbnails(const QVariant& value) {
    return store(kAutoThumbnailsKey, value);
}

bool ZUNODefaults::ignoreRawThumbnails() {
    return flag(kIgnoreRawThumbnailKey, true);
}

bool ZUNODefaults::setIgnoreRawThumbnails(const QVariant& value) {
    return store(kIgnoreRawThumbnailKey, value);
}

bool ZUNODefaults::addGPS() {
    return flag(kAddGPSKey, false);
}

bool ZUNODefaults::setAddGPS(const QVariant& value) {
    return store(kAddGPSKey, value);
}

qint64 ZUNODefaults::descend() {
    return number(kDescendKey, 1);
}

bool ZUNODefaults::setDescend(const QVariant& value) {
    return store(kDescendKey, value);
}

QString ZUNODefaults::imageDownloadPosition() {
    return text(kImageDownloadPositionKey);
}

bool ZUNODefaults::setImageDownloadPosition(const QVariant& value) {
    return store(kImageDownloadPositionKey, value);
}

bool ZUNODefaults::removeImageDownloadPosition() {
    return store(kImageDownloadPositionKey, QVariant());
}

// Shooting.

bool ZUNODefaults::bulb() {
    return flag(kBulbKey, false);
}

bool ZUNODefaults::setBulb(const QVariant& value) {
    return store(kBulbKey, value);
}

bool ZUNODefaults::cut() {
    return flag(kCutKey, false);
}

bool ZUNODefaults::setCut(const QVariant& value) {
    return store(kCutKey, value);
}

bool ZUNODefaults::afMode() {
    return flag(kAFModeKey, false);
}

bool ZUNODefaults::setAFMode(const QVariant& value) {
    return store(kAFModeKey, value);
}

std::optional<qint64> ZUNODefaults::burstNumber() {
    return optionalNumber(kBurstNumberKey);
}

bool ZUNODefaults::setBurstNumber(const QVariant& value) {
    return store(kBurstNumberKey, value);
}

std::optional<qint64> ZUNODefaults::burstTop() {
    return optionalNumber(kBurstTopKey);
}

bool ZUNODefaults::setBurstTop(const QVariant& value) {
    return store(kBurstTopKey, value);
}

std::optional<qint64> ZUNODefaults::burstBottom() {
    return optionalNumber(kBurstBottomKey);
}

bool ZUNODefaults::setBurstBottom(const QVariant& value) {
    return store(kBurstBottomKey, value);
}

// Live view and focus.

qint64 ZUNODefaults::focusStepSize() {
    return number(kFocusStepSizeKey, 2);
}

bool ZUNODefaults::setFocusStepSize(const QVariant& value) {
    return store(kFocusStepSizeKey, value);
}

QString ZUNODefaults::focusStepSizeName() {
    return text(kFocusStepSizeNameKey);
}

bool ZUNODefaults::setFocusStepSizeName(const QVariant& value) {
    return store(kFocusStepSizeNameKey, value);
}

bool ZUNODefaults::clipping() {
    return flag(kClippingKey, false);
}

bool ZUNODefaults::setClipping(const QVariant& value) {
    return store(kClippingKey, value);
}

bool ZUNODefaults::liveViewReadout() {
    return flag(kLiveViewReadoutKey, false);
}

bool ZUNODefaults::setLiveViewReadout(const QVariant& value) {
    return store(kLiveViewReadoutKey, value);
}

qint64 ZUNODefaults::liveViewFrameRate() {
    // Each frame costs the box, the link and the processor: a rate the eye
    // follows, not what loopback allows, unless the user asks for that.
    const qint64 rate = number(kLiveViewFrameRateKey, 30);
    return rate == 0 || rate == 15 || rate == 30 || rate == 60 ? rate : 30;
}

bool ZUNODefaults::setLiveViewFrameRate(const QVariant& value) {
    return store(kLiveViewFrameRateKey, value);
}

bool ZUNODefaults::focusPeaking() {
    return flag(kFocusPeakingKey, false);
}

bool ZUNODefaults::setFocusPeaking(const QVariant& value) {
    return store(kFocusPeakingKey, value);
}

qint64 ZUNODefaults::peakingColor() {
    return number(kPeakingColorKey, 0);
}

bool ZUNODefaults::setPeakingColor(const QVariant& value) {
    return store(kPeakingColorKey, value);
}

qint64 ZUNODefaults::peakingLevel() {
    return number(kPeakingLevelKey, 0);
}

bool ZUNODefaults::setPeakingLevel(const QVariant& value) {
    return store(kPeakingLevelKey, value);
}

bool ZUNODefaults::mirror() {
    return flag(kMirrorKey, false);
}

bool ZUNODefaults::setMirror(const QVariant& value) {
    return store(kMirrorKey, value);
}

qint64 ZUNODefaults::rotate() {
    return number(kRotateKey, 0);
}

bool ZUNODefaults::setRotate(const QVariant& value) {
    return store(kRotateKey, value);
}

bool ZUNODefaults::grid() {
    return flag(kGridKey, false);
}

bool ZUNODefaults::setGrid(const QVariant& value) {
    return store(kGridKey, value);
}

qint64 ZUNODefaults::gridColor() {
    return number(kGridColorKey, 0);
}

bool ZUNODefaults::setGridColor(const QVariant& value) {
    return store(kGridColorKey, value);
}

qint64 ZUNODefaults::colorSpace() {
    return number(kColorSpaceKey, 0);
}

bool ZUNODefaults::setColorSpace(const QVariant& value) {
    return store(kColorSpaceKey, value);
}

bool ZUNODefaults::histogram() {
    return flag(kHistogramKey, false);
}

bool ZUNODefaults::setHistogram(const QVariant& value) {
    return store(kHistogramKey, value);
}

std::optional<qint64> ZUNODefaults::exif() {
    return optionalNumber(kExifKey);
}

bool ZUNODefaults::setExif(const QVariant& value) {
    return store(kExifKey, value);
}

bool ZUNODefaults::liveviewAtStartup() {
    return flag(kLiveviewAtStartupKey, false);
}

bool ZUNODefaults::setLiveviewAtStartup(const QVariant& value) {
    return store(kLiveviewAtStartupKey, value);
}

bool ZUNODefaults::keepLiveview() {
    return flag(kKeepLiveviewKey, false);
}

bool ZUNODefaults::setKeepLiveview(const QVariant& value) {
    return store(kKeepLiveviewKey, value);
}

qint64 ZUNODefaults::liveViewZoom() {
    return number(kLiveViewZoomKey, 0);
}

bool ZUNODefaults::setLiveViewZoom(const QVariant& value) {
    return store(kLiveViewZoomKey, value);
}

// Box network.

QString ZUNODefaults::currentRouter() {
    return text(kRouterCurrentSSIDKey);
}

bool ZUNODefaults::setCurrentRouter(const QVariant& value) {
    return store(kRouterCurrentSSIDKey, value);
}

bool ZUNODefaults::getRouterConnectOpen() {
    return flag(kToRouterNeedOpenKey, false);
}

bool ZUNODefaults::setRouterConnectOpen(bool value) {
    return store(kToRouterNeedOpenKey, value);
}

// Network list.

bool ZUNODefaults::addNewRouter(const QString& name, qint64 encryptionen, const QString& password,
                                CredentialStore::Completion done, const QObject* context) {
    const bool passwordGiven = !password.isEmpty();
    QMutexLocker lock(&routerListMutex());
    const bool flushed =
        storeRouterList(RouterList::added(storedRouterList(), name, encryptionen, passwordGiven));
    // Asked for under the lock: the credential store then runs its jobs in
    // the same order as the list edits (a migration cannot overtake this).
    if (passwordGiven)
        CredentialStore::writePassword(name, password, std::move(done), context);
    else
        deliverOk(done, context);
    return flushed;
}

bool ZUNODefaults::saveRouter(const QString& name) {
    QMutexLocker lock(&routerListMutex());
    return storeRouterList(RouterList::saved(storedRouterList(), name));
}

bool ZUNODefaults::removeRouter(const QString& name) {
    QMutexLocker lock(&routerListMutex());
    const QVariantList before = storedRouterList();
    const QVariantList after = RouterList::removed(before, name);
    const bool flushed = storeRouterList(after);
    forgetPasswords(RouterList::namesGone(before, after));
    return flushed;
}

bool ZUNODefaults::removeAllWrongRouter() {
    QMutexLocker lock(&routerListMutex());
    const QVariantList before = storedRouterList();
    const QVariantList after = RouterList::withoutUnconfirmed(before);
    const bool flushed = storeRouterList(after);
    forgetPasswords(RouterList::namesGone(before, after));
    return flushed;
}

QList<QVariantMap> ZUNODefaults::getRouterList() {
    QList<QVariantMap> records;
    for (const QVariant& element : storedRouterList())
        if (element.typeId() == QMetaType::QVariantMap)
            records.append(element.toMap());
    return records;
}

std::optional<QVariantMap> ZUNODefaults::getRouterInfoWithSSID(const QString& name) {
    return RouterList::first(storedRouterList(), name);
}

bool ZUNODefaults::savedPassword(const QString& name) {
    const std::optional<QVariantMap> record = getRouterInfoWithSSID(name);
    return record && RouterList::isConfirmed(*record);
}

void ZUNODefaults::routerPassword(const QString& name, CredentialStore::Completion done,
                                  const QObject* context) {
    if (!done)
        return;
    const std::optional<QVariantMap> record = getRouterInfoWithSSID(name);
    const QString kept =
        record ? record->value(QString::fromLatin1(kSaveRouterPasswordKey)).toString() : QString();
    if (!kept.isEmpty()) {
        deliverOk(done, context, kept);
        // A password still kept in the clear moves into the credential store
        // the first time it is read.
        migrateLegacyPasswords({});
    } else {
        CredentialStore::readPassword(name, std::move(done), context);
    }
}

void ZUNODefaults::migrateLegacyPasswords(MigrationCompletion done, const QObject* context) {
    struct Migration {
        int pending = 0;
        MigrationResult result;
        MigrationCompletion done;
        std::optional<ThreadHop> caller;

        void finishOne() {
            if (--pending > 0)
                return;
            if (result.failed > 0)
                qWarning("%d saved network password(s) stay in the preference file: %s",
                         result.failed, qUtf8Printable(result.errorText));
            if (done && caller)
                caller->post([done = done, result = result] { done(result); });
        }
    };
    auto migration = std::make_shared<Migration>();
    migration->done = std::move(done);
    // Taken here, on the caller's thread: the result goes back there, and is
    // dropped there once `context` is gone.
    if (migration->done)
        migration->caller.emplace(ThreadHop::toCurrentThread(context));

    QMutexLocker lock(&routerListMutex());
    QVariantList list = storedRouterList();
    QList<QPair<QString, QString>> toMove;
    bool emptyOnesDropped = false;
    for (const auto& [name, password] : RouterList::legacyPasswords(list)) {
        if (password.isEmpty()) {
            // An empty password is no secret; nothing to move.
            list = RouterList::withoutLegacyPassword(list, name, password);
            emptyOnesDropped = true;
        } else {
            toMove.append({name, password});
        }
    }
    if (emptyOnesDropped)
        storeRouterList(list);

    // One count for the loop itself, so that the result goes out once, after
    // every write has answered (or at once when there is nothing to move).
    migration->pending = static_cast<int>(toMove.size()) + 1;
    for (const auto& [name, password] : std::as_const(toMove)) {
        // The write's completion comes back on this thread; only then does
        // the password leave the preference file.
        CredentialStore::writePassword(
            name, password,
            [migration, name = name, password = password](const CredentialResult& r) {
                MigrationResult& result = migration->result;
                if (r.ok) {
                    QMutexLocker relock(&routerListMutex());
                    if (storeRouterList(RouterList::withoutLegacyPassword(storedRouterList(), name,
                                                                          password))) {
                        ++result.migrated;
                    } else {
                        ++result.failed;
                        result.errorText =
                            QStringLiteral("The preference file could not be written");
                    }
                } else {
                    ++result.failed;
                    result.storeUnavailable = result.storeUnavailable || r.storeUnavailable;
                    result.errorText = r.errorText;
                }
                migration->finishOne();
            });
    }
    lock.unlock();
    migration->finishOne();
}

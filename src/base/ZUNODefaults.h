#pragma once

#include "base/CredentialStore.h"
#include "base/PreferenceKeys.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class QObject;

// The per-user preference store: persistent settings and the few values that
// other parts share at run time (box address, identified camera, capability
// bits). The only door to it; class-level operations only.
//
// Every write is flushed to disk at once and returns whether the flush
// succeeded; writing an invalid QVariant removes the key. Getters never fail:
// a missing key gives the key's absent value, a value of another kind is read
// through its number or boolean reading (see PreferenceValue). Safe to call
// from any thread.
//
// Wi-Fi passwords never go into this store: they live in the credential store
// (CredentialStore) under the network name.
class ZUNODefaults {
public:
    ZUNODefaults() = delete;

    static constexpr const char* kOrganizationName = "ZUNO";
    static constexpr const char* kApplicationName = "ZUNO Remote";

    // Keys.
    static constexpr const char* kCameraNameKey = "ZUNOCameraNameKey";
    static constexpr const char* kCameraModelKey = "ZUNOCameraModelKey";
    static constexpr const char* kCameraToobarKey = "kZUNOCameraToobarKey";
    static constexpr const char* kCameraIPAddressKey = "ZUNOCameraIPAddress";
    static constexpr const char* kCameraLatitudeKey = "ZUNOCameraLatitudeKey";
    static constexpr const char* kCameraLongitudeKey = "ZUNOCameraLongitudeKey";
    static constexpr const char* kAutoAlbumKey = "ZUNOAutoAlbumKey";
    static constexpr const char* kAutoDownloadKey = "ZUNOAutoDownloadKey";
    static constexpr const char* kAutoRenameKey = "ZUNOAutoRenameKey";
    static constexpr const char* kAutoThumbnailsKey = "ZUNOAutoThumbnailsKey";
    static constexpr const char* kIgnoreRawThumbnailKey = "ZUNOIgnoreRawThumbnailKey";
    static constexpr const char* kAddGPSKey = "ZUNOAddGPSKey";
    static constexpr const char* kDescendKey = "ZUNODescendKey";
    static constexpr const char* kBulbKey = "ZUNOBulbKey";
    static constexpr const char* kFocusStepSizeKey = "ZUNOFocusStepSizeKey";
    static constexpr const char* kFocusStepSizeNameKey = "ZUNOFocusStepSizeNameKey";
    static constexpr const char* kFocusPeakingKey = "ZUNOFocusPeakingKey";
    static constexpr const char* kPeakingColorKey = "ZUNOPeakingColorKey";
    static constexpr const char* kPeakingLevelKey = "ZUNOPeakingLevelKey";
    static constexpr const char* kMirrorKey = "ZUNOMirrorKey";
    static constexpr const char* kRotateKey = "ZUNORotateKey";
    static constexpr const char* kCutKey = "ZUNOCutKey";
    static constexpr const char* kGridKey = "ZUNOGridKey";
    static constexpr const char* kGridColorKey = "ZUNOGridColorKey";
    static constexpr const char* kColorSpaceKey = "ZUNOColorSpaceKey";
    static constexpr const char* kHistogramKey = "ZUNOHistogramKey";
    static constexpr const char* kExifKey = "ZUNOExifKey";
    static constexpr const char* kAFModeKey = "ZUNOAFMode";
    static constexpr const char* kVersionKey = "ZUNOVersion";
    static constexpr const char* kLiveviewAtStartupKey = "ZUNOLiveviewAtStartupKey";
    static constexpr const char* kKeepLiveviewKey = "ZUNOKeepLiveviewKey";
    static constexpr const char* kLiveViewZoomKey = "ZUNOLiveViewZoom";
    static constexpr const char* kPropertyStatusKey = "ZUNOPropertyStatus";
    static constexpr const char* kFunctionStatusKey = "ZUNOFunctionStatus";
    static constexpr const char* kBurstNumberKey = "ZUNOBurstNumber";
    static constexpr const char* kBurstTopKey = "ZUNOBurstTop";
    static constexpr const char* kBurstBottomKey = "ZUNOBurstBottom";
    static constexpr const char* kRouterCurrentSSIDKey = "ZUNORouterCurrentSSID";
    static constexpr const char* kAddNewRouterKey = "ZUNOAddNewRouter";
    static constexpr const char* kToRouterNeedOpenKey = "ZUNOToRouterNeedOpen";
    static constexpr const char* kImageDownloadPositionKey = "ZUNOImageDownloadPositionKey";
    static constexpr const char* kModeSettableKey = "ZUNOModeSettableKey";
    static constexpr const char* kClippingKey = "ZUNOClippingKey";
    static constexpr const char* kLiveViewReadoutKey = "ZUNOLiveViewReadoutKey";
    static constexpr const char* kLiveViewFrameRateKey = "ZUNOLiveViewFrameRateKey";

    // Keys of a network record (one element of the kAddNewRouterKey list).
    static constexpr const char* kSaveRouterSSIDKey = PreferenceKeys::kSaveRouterSSIDKey;
    static constexpr const char* kSaveRouterEncryptionenKey =
        PreferenceKeys::kSaveRouterEncryptionenKey;
    static constexpr const char* kSaveRouterSaveKey = PreferenceKeys::kSaveRouterSaveKey;
    static constexpr const char* kSaveRouterPasswordKey = PreferenceKeys::kSaveRouterPasswordKey;

    // Plain read: the stored value, or an invalid QVariant.
    // Chooses another store of the same organisation, e.g. "ZUNO Remote CLI"
    // for the command-line tool. Call once, before the first read or write.
    static void setStoreName(const QString& applicationName);

    static QVariant objectForKey(const QString& key);
    // Stores the value (removes the key for an invalid QVariant) and flushes.
    static bool setAndSyncObject(const QVariant& value, const QString& key);

    // Camera identity and box.
    static QString cameraName();
    static bool setCameraName(const QVariant& value);
    static QString cameraModel();
    static bool setCameraModel(const QVariant& value);
    static bool toolbarStatus(); // true when absent
    static bool setToobarStatus(bool value);
    static QString ipAddress();
    static bool setIPAddress(const QVariant& value);
    static double cameraLatitude();
    static bool setCameraLatitude(const QVariant& value);
    static double cameraLongitude();
    static bool setCameraLongitude(const QVariant& value);
    static QString firmWareVersion();
    static bool setFirmWareVersion(const QVariant& value);
    static bool modeSettable();
    static bool setModeSettable(const QVariant& value);
    static qint64 propertyStatus();
    static bool setPropertyStatus(const QVariant& value);
    static qint64 functionStatus();
    static bool setFunctionStatus(const QVariant& value);

    // Capture review and download.
    static bool autoAlbum(); // stored, autoDownload() and autoThumbnails() together
    static bool setAutoAlbum(const QVariant& value);
    static bool autoDownload(); // stored and autoThumbnails() together
    static bool setAutoDownload(const QVariant& value);
    static bool autoRename();
    static bool setAutoRename(const QVariant& value);
    static bool autoThumbnails(); // true when absent
    static bool setAutoThumbnails(const QVariant& value);
    static bool ignoreRawThumbnails(); // true when absent
    static bool setIgnoreRawThumbnails(const QVariant& value);
    static bool addGPS();
    static bool setAddGPS(const QVariant& value);
    static qint64 descend(); // 1 when absent
    static bool setDescend(const QVariant& value);
    static QString imageDownloadPosition();
    static bool setImageDownloadPosition(const QVariant& value);
    static bool removeImageDownloadPosition();

    // Shooting.
    static bool bulb();
    static bool setBulb(const QVariant& value);
    static bool cut();
    static bool setCut(const QVariant& value);
    static bool afMode(); // stored number, 0 when absent
    static bool setAFMode(const QVariant& value);
    static std::optional<qint64> burstNumber();
    static bool setBurstNumber(const QVariant& value);
    static std::optional<qint64> burstTop();
    static bool setBurstTop(const QVariant& value);
    static std::optional<qint64> burstBottom();
    static bool setBurstBottom(const QVariant& value);

    // Live view and focus.
    static qint64 focusStepSize(); // 2 when absent
    static bool setFocusStepSize(const QVariant& value);
    static QString focusStepSizeName();
    static bool setFocusStepSizeName(const QVariant& value);
    static bool focusPeaking();
    static bool setFocusPeaking(const QVariant& value);
    static qint64 peakingColor();
    static bool setPeakingColor(const QVariant& value);
    static qint64 peakingLevel();
    static bool setPeakingLevel(const QVariant& value);
    static bool mirror();
    static bool setMirror(const QVariant& value);
    static qint64 rotate();
    static bool setRotate(const QVariant& value);
    static bool grid();
    static bool setGrid(const QVariant& value);
    static qint64 gridColor();
    static bool setGridColor(const QVariant& value);
    static qint64 colorSpace();
    static bool setColorSpace(const QVariant& value);
    static bool histogram();
    static bool setHistogram(const QVariant& value);
    static std::optional<qint64> exif();
    static bool setExif(const QVariant& value);
    static bool liveviewAtStartup();
    static bool setLiveviewAtStartup(const QVariant& value);
    static bool keepLiveview();
    static bool setKeepLiveview(const QVariant& value);
    static qint64 liveViewZoom();
    static bool setLiveViewZoom(const QVariant& value);
    // Highlight-clipping stripes over live view; false when absent.
    static bool clipping();
    static bool setClipping(const QVariant& value);
    // The frames-per-second and frame-age readout; false when absent.
    static bool liveViewReadout();
    static bool setLiveViewReadout(const QVariant& value);
    // The most live-view frames asked for a second: 15, 30 or 60, or 0 for
    // as fast as the box sends them; 30 when absent or not one of those.
    static qint64 liveViewFrameRate();
    static bool setLiveViewFrameRate(const QVariant& value);

    // Box network.
    static QString currentRouter();
    static bool setCurrentRouter(const QVariant& value);
    static bool getRouterConnectOpen(); // false when absent
    static bool setRouterConnectOpen(bool value);

    // The list of networks the box has been given. Each operation reads the
    // whole list, edits a copy and writes it back, serialised process-wide so
    // that no change is lost; each returns the flush result.
    //
    // The record is written without the password; a non-empty password goes
    // to the credential store under the network name, and `done` (optional,
    // on the calling thread) tells how that went, e.g. storeUnavailable for
    // "no credential store". Without a password `done` reports ok.
    static bool addNewRouter(const QString& name, qint64 encryptionen, const QString& password,
                             CredentialStore::Completion done = {},
                             const QObject* context = nullptr);
    static bool saveRouter(const QString& name);
    // Removing the last record of a name also deletes its saved password.
    static bool removeRouter(const QString& name);
    static bool removeAllWrongRouter();
    // Records in stored order (empty when nothing is stored). Records of
    // older builds still carry kSaveRouterPasswordKey until migrated.
    static QList<QVariantMap> getRouterList();
    static std::optional<QVariantMap> getRouterInfoWithSSID(const QString& name);
    // The confirmed flag of the first record with this name.
    static bool savedPassword(const QString& name);
    // The password for a network: the one still kept in its record by an
    // older build, otherwise the credential store's.
    static void routerPassword(const QString& name, CredentialStore::Completion done,
                               const QObject* context = nullptr);

    struct MigrationResult {
        int migrated = 0; // passwords moved into the credential store
        int failed = 0;   // passwords left in the preference file
        bool storeUnavailable = false;
        QString errorText;
    };
    using MigrationCompletion = std::function<void(const MigrationResult&)>;
    // Moves passwords that older builds kept in network records into the
    // credential store. A password leaves the preference file only after the
    // credential store has taken it; when the store is unavailable the file
    // stays as it is and the result says so. Call from a thread with an event
    // loop (the GUI thread at launch); `done` comes back there.
    static void migrateLegacyPasswords(MigrationCompletion done = {},
                                       const QObject* context = nullptr);
};

#pragma once

#include "base/Setting.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>

// Every typed setting of the preference store, one row each:
//   S(type, getter, setter, key constant, stored key, value while absent)
// gives ZUNODefaults::Settings::getter (a Setting<type>), the key constant,
// `static type getter()` and `static bool setter(const QVariant&)`.
// C rows give the descriptor and the key constant only: their getter and
// setter are written below the table, because they do more than read and
// write the key. The stored keys are those of existing preference files and
// must never change.
#define ZUNO_DEFAULTS_SETTINGS(S, C)                                                               \
    /* Camera identity and box. */                                                                 \
    S(QString, cameraName, setCameraName, kCameraNameKey, "ZUNOCameraNameKey", QString())          \
    S(QString, cameraModel, setCameraModel, kCameraModelKey, "ZUNOCameraModelKey", QString())      \
    S(QString, cameraSerial, setCameraSerial, kCameraSerialKey, "ZUNOCameraSerialKey", QString())  \
    C(bool, toolbarStatus, setToobarStatus, kCameraToobarKey, "kZUNOCameraToobarKey", true)        \
    C(QString, ipAddress, setIPAddress, kCameraIPAddressKey, "ZUNOCameraIPAddress", QString())     \
    S(double, cameraLatitude, setCameraLatitude, kCameraLatitudeKey, "ZUNOCameraLatitudeKey", 0.0) \
    S(double, cameraLongitude, setCameraLongitude, kCameraLongitudeKey, "ZUNOCameraLongitudeKey",  \
      0.0)                                                                                         \
    S(QString, firmWareVersion, setFirmWareVersion, kVersionKey, "ZUNOVersion", QString())         \
    S(bool, modeSettable, setModeSettable, kModeSettableKey, "ZUNOModeSettableKey", false)         \
    S(qint64, propertyStatus, setPropertyStatus, kPropertyStatusKey, "ZUNOPropertyStatus", 0)      \
    S(qint64, functionStatus, setFunctionStatus, kFunctionStatusKey, "ZUNOFunctionStatus", 0)      \
    /* Capture review and download. */                                                             \
    C(bool, autoAlbum, setAutoAlbum, kAutoAlbumKey, "ZUNOAutoAlbumKey", false)                     \
    C(bool, autoDownload, setAutoDownload, kAutoDownloadKey, "ZUNOAutoDownloadKey", false)         \
    S(bool, autoRename, setAutoRename, kAutoRenameKey, "ZUNOAutoRenameKey", false)                 \
    S(bool, autoThumbnails, setAutoThumbnails, kAutoThumbnailsKey, "ZUNOAutoThumbnailsKey", true)  \
    S(bool, ignoreRawThumbnails, setIgnoreRawThumbnails, kIgnoreRawThumbnailKey,                   \
      "ZUNOIgnoreRawThumbnailKey", true)                                                           \
    S(bool, addGPS, setAddGPS, kAddGPSKey, "ZUNOAddGPSKey", false)                                 \
    S(qint64, descend, setDescend, kDescendKey, "ZUNODescendKey", 1)                               \
    S(QString, imageDownloadPosition, setImageDownloadPosition, kImageDownloadPositionKey,         \
      "ZUNOImageDownloadPositionKey", QString())                                                   \
    /* Shooting. */                                                                                \
    S(bool, bulb, setBulb, kBulbKey, "ZUNOBulbKey", false)                                         \
    S(bool, cut, setCut, kCutKey, "ZUNOCutKey", false)                                             \
    S(bool, afMode, setAFMode, kAFModeKey, "ZUNOAFMode", false)                                    \
    S(std::optional<qint64>, burstNumber, setBurstNumber, kBurstNumberKey, "ZUNOBurstNumber",      \
      std::nullopt)                                                                                \
    S(std::optional<qint64>, burstTop, setBurstTop, kBurstTopKey, "ZUNOBurstTop", std::nullopt)    \
    S(std::optional<qint64>, burstBottom, setBurstBottom, kBurstBottomKey, "ZUNOBurstBottom",      \
      std::nullopt)                                                                                \
    /* Live view and focus. */                                                                     \
    S(qint64, focusStepSize, setFocusStepSize, kFocusStepSizeKey, "ZUNOFocusStepSizeKey", 2)       \
    S(QString, focusStepSizeName, setFocusStepSizeName, kFocusStepSizeNameKey,                     \
      "ZUNOFocusStepSizeNameKey", QString())                                                       \
    S(bool, focusPeaking, setFocusPeaking, kFocusPeakingKey, "ZUNOFocusPeakingKey", false)         \
    S(qint64, peakingColor, setPeakingColor, kPeakingColorKey, "ZUNOPeakingColorKey", 0)           \
    S(qint64, peakingLevel, setPeakingLevel, kPeakingLevelKey, "ZUNOPeakingLevelKey", 0)           \
    S(bool, mirror, setMirror, kMirrorKey, "ZUNOMirrorKey", false)                                 \
    S(qint64, rotate, setRotate, kRotateKey, "ZUNORotateKey", 0)                                   \
    S(bool, grid, setGrid, kGridKey, "ZUNOGridKey", false)                                         \
    S(qint64, gridColor, setGridColor, kGridColorKey, "ZUNOGridColorKey", 0)                       \
    S(qint64, colorSpace, setColorSpace, kColorSpaceKey, "ZUNOColorSpaceKey", 0)                   \
    S(bool, histogram, setHistogram, kHistogramKey, "ZUNOHistogramKey", false)                     \
    S(std::optional<qint64>, exif, setExif, kExifKey, "ZUNOExifKey", std::nullopt)                 \
    S(bool, liveviewAtStartup, setLiveviewAtStartup, kLiveviewAtStartupKey,                        \
      "ZUNOLiveviewAtStartupKey", false)                                                           \
    S(bool, keepLiveview, setKeepLiveview, kKeepLiveviewKey, "ZUNOKeepLiveviewKey", false)         \
    S(qint64, liveViewZoom, setLiveViewZoom, kLiveViewZoomKey, "ZUNOLiveViewZoom", 0)              \
    /* Highlight-clipping stripes over live view. */                                               \
    S(bool, clipping, setClipping, kClippingKey, "ZUNOClippingKey", false)                         \
    /* The frames-per-second and frame-age readout. */                                             \
    S(bool, liveViewReadout, setLiveViewReadout, kLiveViewReadoutKey, "ZUNOLiveViewReadoutKey",    \
      false)                                                                                       \
    /* Exposure aids over live view: zebras above a level in percent of luma */                    \
    /* (and below a shadow level), false colour, the waveform or RGB parade, */                    \
    /* and a reference picture over the frame (an empty path: the last capture). */                \
    S(bool, zebras, setZebras, kZebrasKey, "ZUNOZebrasKey", false)                                 \
    S(qint64, zebraLevel, setZebraLevel, kZebraLevelKey, "ZUNOZebraLevelKey", 95)                  \
    S(bool, zebraShadows, setZebraShadows, kZebraShadowsKey, "ZUNOZebraShadowsKey", false)         \
    S(qint64, zebraShadowLevel, setZebraShadowLevel, kZebraShadowLevelKey,                         \
      "ZUNOZebraShadowLevelKey", 5)                                                                \
    S(bool, falseColour, setFalseColour, kFalseColourKey, "ZUNOFalseColourKey", false)             \
    S(bool, waveform, setWaveform, kWaveformKey, "ZUNOWaveformKey", false)                         \
    S(bool, waveformParade, setWaveformParade, kWaveformParadeKey, "ZUNOWaveformParadeKey", false) \
    S(bool, overlay, setOverlay, kOverlayKey, "ZUNOOverlayKey", false)                             \
    S(qint64, overlayOpacity, setOverlayOpacity, kOverlayOpacityKey, "ZUNOOverlayOpacityKey", 50)  \
    S(bool, overlayDifference, setOverlayDifference, kOverlayDifferenceKey,                        \
      "ZUNOOverlayDifferenceKey", false)                                                           \
    S(QString, overlayReference, setOverlayReference, kOverlayReferenceKey,                        \
      "ZUNOOverlayReferenceKey", QString())                                                        \
    /* Live-view frames asked for a second (0: as fast as the box sends). */                       \
    C(qint64, liveViewFrameRate, setLiveViewFrameRate, kLiveViewFrameRateKey,                      \
      "ZUNOLiveViewFrameRateKey", 30)                                                              \
    /* The program panels' last choices (src/programs/ProgramPanelChoices). */                     \
    S(QString, focusStackNumber, setFocusStackNumber, kFocusStackNumberKey,                        \
      "ZUNOFocusStackNumber", QString())                                                           \
    S(QString, focusStackStep, setFocusStackStep, kFocusStackStepKey, "ZUNOFocusStackStep",        \
      QString())                                                                                   \
    S(qint64, bulbMinutes, setBulbMinutes, kBulbMinutesKey, "ZUNOBulbMinutes", 0)                  \
    S(qint64, bulbSeconds, setBulbSeconds, kBulbSecondsKey, "ZUNOBulbSeconds", 0)                  \
    S(QVariantMap, timeLapseChoices, setTimeLapseChoices, kTimeLapseSettingsKey,                   \
      "ZUNOTimeLapseSettings", QVariantMap())                                                      \
    S(QVariantMap, bracketingChoices, setBracketingChoices, kBracketingSettingsKey,                \
      "ZUNOBracketingSettings", QVariantMap())                                                     \
    /* Box network. */                                                                             \
    S(QString, currentRouter, setCurrentRouter, kRouterCurrentSSIDKey, "ZUNORouterCurrentSSID",    \
      QString())                                                                                   \
    C(bool, getRouterConnectOpen, setRouterConnectOpen, kToRouterNeedOpenKey,                      \
      "ZUNOToRouterNeedOpen", false)

// The per-user preference store: persistent settings and the few values that
// other parts share at run time (box address, identified camera, capability
// bits). The only door to it; class-level operations only.
//
// Every write is flushed to disk at once and returns whether the flush
// succeeded; writing an invalid QVariant removes the key. Getters never fail:
// a missing key gives the setting's absent value, a value of another kind is
// read through its number or boolean reading (see PreferenceValue). Safe to
// call from any thread.
//
// The saved networks are SavedNetworks'; their passwords never go into this
// store but into the credential store (CredentialStore).
class ZUNODefaults {
public:
    ZUNODefaults() = delete;

    static constexpr const char* kOrganizationName = "ZUNO";
    static constexpr const char* kApplicationName = "ZUNO Remote";

    // Chooses another store of the same organisation, e.g. "ZUNO Remote CLI"
    // for the command-line tool. Call once, before the first read or write.
    static void setStoreName(const QString& applicationName);

    // Plain read: the stored value, or an invalid QVariant.
    static QVariant objectForKey(const QString& key);
    // Stores the value (removes the key for an invalid QVariant) and flushes.
    static bool setAndSyncObject(const QVariant& value, const QString& key);
    // Several such writes (key, value) with one flush, for values that
    // change together.
    using Entry = std::pair<QString, QVariant>;
    static bool setAndSyncObjects(const QList<Entry>& entries);

    // The table's descriptors, e.g. Settings::focusStepSize.
    struct Settings {
        Settings() = delete;
#define ZUNO_SETTING_DESCRIPTOR(Type, getter, setter, keyConstant, key, absent)                    \
    static inline const Setting<Type> getter{key, absent};
        ZUNO_DEFAULTS_SETTINGS(ZUNO_SETTING_DESCRIPTOR, ZUNO_SETTING_DESCRIPTOR)
#undef ZUNO_SETTING_DESCRIPTOR
    };

    // Any setting of the table: its value (the absent one while nothing is
    // stored), whether a value is stored at all, and a write.
    template <typename T> static T value(const Setting<T>& setting) {
        return setting.read(objectForKey(QString::fromLatin1(setting.key)));
    }
    template <typename T> static bool isStored(const Setting<T>& setting) {
        return objectForKey(QString::fromLatin1(setting.key)).isValid();
    }
    template <typename T> static bool setValue(const Setting<T>& setting, const QVariant& stored) {
        return setAndSyncObject(stored, QString::fromLatin1(setting.key));
    }
    // One write of setAndSyncObjects.
    template <typename T> static Entry entry(const Setting<T>& setting, const QVariant& stored) {
        return {QString::fromLatin1(setting.key), stored};
    }

#define ZUNO_SETTING_KEY(Type, getter, setter, keyConstant, key, absent)                           \
    static constexpr const char* keyConstant = key;
#define ZUNO_SETTING_ACCESSORS(Type, getter, setter, keyConstant, key, absent)                     \
    static constexpr const char* keyConstant = key;                                                \
    static Type getter() {                                                                         \
        return value(Settings::getter);                                                            \
    }                                                                                              \
    static bool setter(const QVariant& stored) {                                                   \
        return setValue(Settings::getter, stored);                                                 \
    }
    ZUNO_DEFAULTS_SETTINGS(ZUNO_SETTING_ACCESSORS, ZUNO_SETTING_KEY)
#undef ZUNO_SETTING_ACCESSORS
#undef ZUNO_SETTING_KEY

    // The C rows.
    static bool toolbarStatus();
    static bool setToobarStatus(bool value);
    // Read for every exchange with the box, so kept in memory between writes.
    static QString ipAddress();
    static bool setIPAddress(const QVariant& value);
    // The stored flag, and autoDownload() and autoThumbnails() together.
    static bool autoAlbum();
    static bool setAutoAlbum(const QVariant& value);
    // The stored flag and autoThumbnails() together.
    static bool autoDownload();
    static bool setAutoDownload(const QVariant& value);
    static bool getRouterConnectOpen();
    // The most live-view frames asked for a second: 15, 30 or 60, or 0 for
    // as fast as the box sends them; 30 when absent or not one of those.
    static qint64 liveViewFrameRate();
    static bool setLiveViewFrameRate(const QVariant& value);
    static bool setRouterConnectOpen(bool value);

    static bool removeImageDownloadPosition();
};

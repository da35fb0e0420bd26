#pragma once

#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

// The shared picture of the camera's state: the current shooting program,
// the latest readouts, and the fixed table that says per shooting program
// which icon to show, which exposure controls may change, which of our
// shooting programs may run and what bracketing may vary. The link thread and
// the GUI thread both use it, so every field is guarded.
class ZUNOGlobal {
public:
    // Row of the shooting-program table: highlighted icon, normal icon,
    // property mask, feature mask, bracketing mask.
    enum RowElement { HighlightedIcon, NormalIcon, PropertyMask, FeatureMask, BracketingMask };

    static ZUNOGlobal& sharedInstance();

    ZUNOGlobal(const ZUNOGlobal&) = delete;
    ZUNOGlobal& operator=(const ZUNOGlobal&) = delete;

    QString shootingMode() const;
    void setShootingMode(const QString& value);
    QString shutterSpeed() const;
    void setShutterSpeed(const QString& value);
    QString aperture() const;
    void setAperture(const QString& value);
    QString ISO() const;
    void setISO(const QString& value);
    QString exposureCompensation() const;
    void setExposureCompensation(const QString& value);
    qint64 betteryLevel() const;
    void setBetteryLevel(qint64 value);
    // Nothing on cameras that cannot bracket.
    std::optional<QStringList> hdrValidPropertys() const;
    void setHdrValidPropertys(const std::optional<QStringList>& value);

    // Keyed by the program name the box reports; fixed for the whole run.
    static const QMap<QString, QVariantList>& mapping();
    // Programs matched by substring rather than by the whole name.
    static const QStringList& specialModelist();
    // What bracketing can vary; bit i of a bracketing mask selects element i.
    QStringList totoalProperty() const { return m_totoalProperty; }

    // The row for a program name; the "unknown" row for a name not in the table.
    static QVariantList searchModel(const QString& name);
    static QString shootingModeIcon(const QString& name, bool highlight);

    // Masks of the current shooting program.
    qint64 shootingModeProperties() const;
    qint64 shootingModeFeature() const;
    qint64 shootingModeHDR() const;
    bool cameraIsMovieMode() const;

    // Fills hdrValidPropertys from a bracketing mask for the stored camera model.
    void initHdrVlidePropertys(qint64 mask);
    // The same rule for a given model, without touching the field.
    std::optional<QStringList> hdrValidPropertysFor(qint64 mask, const QString& cameraModel) const;

    // Exposure control c (0 shooting program ... 8 image format) may change
    // when bit 9 - c of the program's property mask and bit c of the camera's
    // capability bits are both set.
    static bool isExposureControlAllowed(qint64 propertyMask, qint64 propertyStatus, int control);

    // Display text for a Nikon shutter-speed fraction ("300/10" is "30.0").
    static QString nikonConvertShutterSpeed(const QString& text);

private:
    ZUNOGlobal();
    qint64 currentRowElement(RowElement element, qint64 fallback) const;

    template <typename T> T guardedRead(const T& member) const {
        QMutexLocker lock(&m_mutex);
        return member;
    }
    template <typename T> void guardedWrite(T& member, const T& value) {
        QMutexLocker lock(&m_mutex);
        member = value;
    }

    mutable QMutex m_mutex;
    QString m_shootingMode;
    QString m_shutterSpeed;
    QString m_aperture;
    QString m_ISO;
    QString m_exposureCompensation;
    qint64 m_betteryLevel = 0;
    std::optional<QStringList> m_hdrValidPropertys;
    const QStringList m_totoalProperty;
};

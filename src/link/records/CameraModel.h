#pragma once

#include <QString>
#include <QVariantMap>

// The camera's identity and capabilities from the detection reply, with the
// two capability bit sets computed from them. A plain value: building one
// touches no store (the detection command stores the bit sets).
class CameraModel {
public:
    CameraModel() = default;
    // Keeps the parsed reply (keys "Model", "Property", "Function") and
    // converts it into the fields.
    explicit CameraModel(const QVariantMap& dicData);

    QString cameraModel() const { return m_cameraModel; }
    QString cameraName() const { return m_cameraName; }
    quint64 expprogram() const { return m_expprogram; }
    quint64 aperture() const { return m_aperture; }
    quint64 shutterspeed() const { return m_shutterspeed; }
    quint64 iso() const { return m_iso; }
    quint64 exposurecompensation() const { return m_exposurecompensation; }
    quint64 meteringmode() const { return m_meteringmode; }
    quint64 drivemode() const { return m_drivemode; }
    quint64 whitebalance() const { return m_whitebalance; }
    quint64 imageformat() const { return m_imageformat; }
    quint64 bulb_func() const { return m_bulb_func; }
    quint64 movie_func() const { return m_movie_func; }
    quint64 focus_stack_func() const { return m_focus_stack_func; }

    // Bits 0-8: shooting program, shutter speed, aperture, ISO, exposure
    // compensation, white balance, drive mode, metering mode, image format.
    quint64 propertyStatus() const { return m_propertyStatus; }
    // Bits 0-4: bracketing, bulb, focus stacking, time-lapse, movie.
    quint64 functionStatus() const { return m_functionStatus; }

    QVariantMap dictionaryData() const { return m_dictionaryData; }
    void setDictionaryData(const QVariantMap& data) { m_dictionaryData = data; }

    // Whether a word of the model text names one of the older Nikon bodies
    // that offer no focus stacking (and cannot shoot from live view).
    static bool excludesFocusStacking(const QString& cameraModel);

private:
    void conversionObject();
    void readCapabilities(const QStringList& items, bool functionList);

    QString m_cameraModel;
    QString m_cameraName;
    quint64 m_expprogram = 0;
    quint64 m_aperture = 0;
    quint64 m_shutterspeed = 0;
    quint64 m_iso = 0;
    quint64 m_exposurecompensation = 0;
    quint64 m_meteringmode = 0;
    quint64 m_drivemode = 0;
    quint64 m_whitebalance = 0;
    quint64 m_imageformat = 0;
    quint64 m_bulb_func = 0;
    quint64 m_movie_func = 0;
    quint64 m_focus_stack_func = 0;
    quint64 m_propertyStatus = 0;
    quint64 m_functionStatus = 0;
    QVariantMap m_dictionaryData;
};

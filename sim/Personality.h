#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Who the box says is behind it: the camera's identity and the model-specific
// parts of its value lists. The brand's common lists live with the brand's
// camera class.
struct Personality {
    enum class Brand { None, Canon, Nikon };

    QString name; // as given to --personality
    Brand brand = Brand::None;
    QString detectionModel; // the Model line of the detection reply
    QString manufacturer;   // summary lines
    QString summaryModel;
    QString version;
    QString programProperty; // wire name of the exposure program property
    QStringList programs;
    QString defaultProgram;
    bool programSettable = true;
    QStringList apertures;
    QString defaultAperture;
    QStringList isos;
    QString defaultIso;
    bool bulbFunction = true;
    bool movieFunction = true;
    bool liveViewSelector = true; // has a photo/movie live-view switch
    int batteryLevel = 75;

    bool hasCamera() const { return brand != Brand::None; }

    static std::optional<Personality> byName(QStringView name);
    static QStringList names();
    static QString defaultName() { return QStringLiteral("canon"); }
};

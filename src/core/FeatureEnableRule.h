#pragma once

#include <QSet>
#include <QString>

// Which shooting programs the camera and its current shooting mode allow.
// `featureMask`: the current shooting mode's feature mask (15 when the mode is
// not in the table); `functionStatus`: the camera's program capability bits.
// Bit 0 bracketing, 1 bulb, 2 focus stacking, 3 time-lapse, 4 movie; a program
// needs its bit in both. The single-shot program is always available.
class FeatureEnableRule {
public:
    static QSet<long> enabledModes(qint64 featureMask, qint64 functionStatus,
                                   const QString& cameraModel, const QString& shootingMode);
    // The same for the camera and shooting mode the application knows now.
    static QSet<long> enabledModesNow();

    // Why a program is not available, as a text key; empty when it is.
    static QString disabledReason(long mode, qint64 featureMask, qint64 functionStatus,
                                  const QString& cameraModel, const QString& shootingMode);
    static QString disabledReasonNow(long mode);

    // Text keys of the reasons.
    static constexpr const char* kReasonCamera = "Feature Not On Camera";
    static constexpr const char* kReasonModel = "Feature Not On Model";
    static constexpr const char* kReasonMode = "Feature Not In Mode";
};

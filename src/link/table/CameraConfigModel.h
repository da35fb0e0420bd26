#pragma once

#include "link/table/CommandTable.h"

#include <QMutex>
#include <QString>

// The brand command table of the identified camera. Loaded on each
// identification; read by every table-driven command on any thread.
class CameraConfigModel {
public:
    static CameraConfigModel& sharedClient();

    // "canon" loads CanonCMD, "nikon" NikonCMD (compared in lower case); any
    // other name leaves the table empty, so table lookups fail.
    void cameraConfigWithCameraName(const QString& name);

    CommandTable cameraConfig() const;
    std::optional<CommandTable::Entry> entry(long number) const;

    // Follow the camera name stored by the last identification.
    static bool isCanon();
    static bool isNikon();

    // The resource a name selects ("CanonCMD", "NikonCMD" or empty).
    static QString resourceNameForCamera(const QString& name);

private:
    CameraConfigModel() = default;
    mutable QMutex m_mutex;
    CommandTable m_table;
};

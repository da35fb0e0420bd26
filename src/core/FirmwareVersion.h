#pragma once

#include <QString>

// The box firmware the application carries, and how a version text the box
// reports compares with it.
class FirmwareVersion {
public:
    static constexpr const char* kLatest = "2.600";

    // The leading number of a version text as a float-parsing routine reads
    // it ("2.51" -> 2.51, "2.6b" -> 2.6); 0 when the text starts with none.
    static float number(const QString& version);
    // The box already runs the carried firmware or a newer one.
    static bool isUpToDate(const QString& version);
};

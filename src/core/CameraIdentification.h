#pragma once

#include <QString>
#include <optional>

// The identification rules: whether a model text names a known brand, and
// the maker and model read from the box's camera summary.
namespace CameraIdentification {

// True when the text, lower-cased, contains "canon" or "nikon".
bool checkCameraName(const QString& text);

struct SummaryIdentity {
    QString cameraName;  // maker word in its own letter case
    QString cameraModel; // model line, prefixed with the maker when it lacks it
};

// nullopt when the summary names no Canon or Nikon maker.
std::optional<SummaryIdentity> identityFromSummary(const QString& summary);

// Stores the summary's camera name, model and serial number in the
// preferences, or clears the camera name when the summary names no known maker.
void cameraConfigWithSummary(const QString& summary);

// The summary's serial number; empty when it gives none or only zeros.
QString serialFromSummary(const QString& summary);

// The camera's identity as the catalogue keeps it across runs: by the
// summary's serial number when it gives one ("serial:<model>#<serial>"; a
// serial of zeros names no body), else by the camera model, else by its name
// ("model:…", "name:…"); empty when nothing names the camera.
QString catalogueKey(const QString& summary, const QString& cameraModel, const QString& cameraName);

} // namespace CameraIdentification

#pragma once

#include "link/parse/BaseParse.h"
#include "link/records/CameraModel.h"

// Parses the camera detection reply (model text and capability lists).
class CameraDetectParse : public BaseParse {
public:
    using BaseParse::BaseParse;

    QVariantMap DictionaryPropertyKey() const override;
    // Builds the capability record.
    CameraModel parseToModel() const;
};

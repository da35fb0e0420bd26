#pragma once

#include "link/parse/BaseParse.h"
#include "link/records/ZoomModel.h"

// Parses a ranged property reply (current value with bottom, top and step).
class CameraZoomParse : public BaseParse {
public:
    using BaseParse::BaseParse;

    QVariantMap DictionaryPropertyKey() const override;
    ZoomModel parseToModel() const;
};

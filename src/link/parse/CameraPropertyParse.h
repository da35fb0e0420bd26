#pragma once

#include "link/parse/BaseParse.h"
#include "link/records/PropertyModel.h"

// Parses a camera property reply (label, type, current value, choices).
class CameraPropertyParse : public BaseParse {
public:
    using BaseParse::BaseParse;

    QVariantMap DictionaryPropertyKey() const override;
    PropertyModel parseToModel() const;
};

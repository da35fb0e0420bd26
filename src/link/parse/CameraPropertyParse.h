#pragma once

#include "BaseParse.h"
#include "PropertyModel.h"

// Parses a camera property reply (label, type, current value, choices).
class CameraPropertyParse : public BaseParse {
public:
    using BaseParse::BaseParse;

    QVariantMap DictionaryPropertyKey() const override;
    PropertyModel parseToModel() const;
};

/*
 * Describes a ranged property reply for the line parser; each slot is text, so the limits and step
 * reach ZoomModel as unconverted strings.
 */
#include "link/parse/CameraZoomParse.h"

QVariantMap CameraZoomParse::DictionaryPropertyKey() const {
    return {
        {QStringLiteral("Label"), PropertyDefault},   {QStringLiteral("Type"), PropertyDefault},
        {QStringLiteral("Current"), PropertyDefault}, {QStringLiteral("Bottom"), PropertyDefault},
        {QStringLiteral("Top"), PropertyDefault},     {QStringLiteral("Step"), PropertyDefault},
    };
}

ZoomModel CameraZoomParse::parseToModel() const {
    return ZoomModel(parseData());
}

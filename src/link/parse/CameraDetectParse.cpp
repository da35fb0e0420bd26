/*
 * Names the three text keys to keep from a detection reply, then hands the filled map to
 * CameraModel for conversion.
 */
#include "link/parse/CameraDetectParse.h"

QVariantMap CameraDetectParse::DictionaryPropertyKey() const {
    return {
        {QStringLiteral("Model"), PropertyDefault},
        {QStringLiteral("Property"), PropertyDefault},
        {QStringLiteral("Function"), PropertyDefault},
    };
}

CameraModel CameraDetectParse::parseToModel() const {
    return CameraModel(parseData());
}

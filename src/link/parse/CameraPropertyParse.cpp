/*
 * Describes a property reply for the line parser; Choice starts as a list so that repeated Choice
 * lines accumulate instead of overwriting each other.
 */
#include "link/parse/CameraPropertyParse.h"

#include <QStringList>

QVariantMap CameraPropertyParse::DictionaryPropertyKey() const {
    return {
        {QStringLiteral("Label"), PropertyDefault},
        {QStringLiteral("Type"), PropertyDefault},
        {QStringLiteral("Current"), PropertyDefault},
        {QStringLiteral("Choice"), QStringList()},
    };
}

PropertyModel CameraPropertyParse::parseToModel() const {
    return PropertyModel(parseData());
}

#include "link/records/PropertyModel.h"

namespace {
const QString labelKey = QStringLiteral("Label");
const QString typeKey = QStringLiteral("Type");
const QString currentKey = QStringLiteral("Current");
const QString choiceKey = QStringLiteral("Choice");
} // namespace

PropertyModel::PropertyModel(const QVariantMap& dicData)
    : m_dictionaryData(dicData) {
    conversionObject();
}

void PropertyModel::conversionObject() {
    m_label = m_dictionaryData.value(labelKey).toString();
    m_type = m_dictionaryData.value(typeKey).toString();
    m_current = m_dictionaryData.value(currentKey).toString();
    m_choice = m_dictionaryData.value(choiceKey).toStringList();
}

PropertyModel PropertyModel::copy() const {
    PropertyModel other;
    other.m_label = m_label;
    other.m_type = m_type;
    other.m_current = m_current;
    other.m_choice = m_choice;
    return other;
}

QVariantMap PropertyModel::archive() const {
    return {
        {labelKey, m_label},
        {typeKey, m_type},
        {currentKey, m_current},
        {choiceKey, m_choice},
    };
}

PropertyModel PropertyModel::fromArchive(const QVariantMap& archive) {
    // The archive has the template's keys, so the reply conversion reads it;
    // it is not a parsed reply, so it is not kept as one.
    PropertyModel model(archive);
    model.m_dictionaryData.clear();
    return model;
}

QDataStream& operator<<(QDataStream& out, const PropertyModel& model) {
    return out << model.archive();
}

QDataStream& operator>>(QDataStream& in, PropertyModel& model) {
    QVariantMap archive;
    // A damaged stream leaves the map empty, so nothing half-read is restored.
    in >> archive;
    model = PropertyModel::fromArchive(archive);
    return in;
}

#pragma once

#include "sim/SimProperty.h"

#include <QHash>
#include <QString>
#include <QStringList>

// The camera's properties by the name the box uses on the wire.
class PropertyStore {
public:
    void insert(const SimProperty& property) { m_properties.insert(property.name(), property); }
    bool contains(const QString& name) const { return m_properties.contains(name); }
    SimProperty* find(const QString& name);
    const SimProperty* find(const QString& name) const;
    QStringList names() const;

    // The current value of a property, or "unknown" when there is none.
    QString currentText(const QString& name) const;

private:
    QHash<QString, SimProperty> m_properties;
};

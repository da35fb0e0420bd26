/*
 * Looks properties up by exact name and hands out pointers into the hash itself, so a change made
 * through the non-const find is what later readers see.
 */
#include "sim/PropertyStore.h"

#include <algorithm>

SimProperty* PropertyStore::find(const QString& name) {
    auto it = m_properties.find(name);
    return it == m_properties.end() ? nullptr : &it.value();
}

const SimProperty* PropertyStore::find(const QString& name) const {
    auto it = m_properties.constFind(name);
    return it == m_properties.constEnd() ? nullptr : &it.value();
}

QStringList PropertyStore::names() const {
    // QHash has no dependable order, so sorting keeps the list the same between calls.
    QStringList names = m_properties.keys();
    std::sort(names.begin(), names.end());
    return names;
}

QString PropertyStore::currentText(const QString& name) const {
    const SimProperty* property = find(name);
    return property ? property->currentText() : QStringLiteral("unknown");
}

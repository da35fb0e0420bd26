#pragma once

#include <QString>
#include <QStringList>

// A preference choice list (resources/lists/<name>.json): either a list of
// title keys, or a list whose elements are lists. An item's tag is its
// position in its list.
class ChoiceList {
public:
    // The whole list when `element` is negative, otherwise the list at that
    // element; empty when the resource or the element is missing.
    static QStringList entries(const QString& name, int element = -1);
};

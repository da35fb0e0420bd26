#pragma once

#include <QList>
#include <QString>
#include <optional>

// The row definitions of the property panel and the quick menus per
// shooting mode: a label (also the caption's text key), a get and a set code.
struct PropertyRowDefinition {
    QString label;
    long getCode = 0;
    long setCode = 0;
};

namespace ProgramLists {

// The nine rows, in row order (the row is the bit position of the masks).
const QList<PropertyRowDefinition>& cameraProperties();

// "QuickMenu_M", "QuickMenu_Tv", "QuickMenu_Av", "QuickMenu_P", or nothing
// for a shooting mode without a quick menu.
std::optional<QString> quickMenuName(const QString& shootingMode);
// The entries of the quick menu for a shooting mode (empty without one).
QList<PropertyRowDefinition> quickMenuEntries(const QString& shootingMode);
// How many of the three controls show for that many entries; nothing for
// more than three (visibility stays as it was).
std::optional<int> quickMenuVisibleCount(qsizetype entries);

} // namespace ProgramLists

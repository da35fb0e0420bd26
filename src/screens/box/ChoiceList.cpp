/*
 * Reads a list of strings from a JSON resource, either the whole array or one array nested in it;
 * a missing resource, unreadable JSON or an index past the end gives an empty list.
 */
#include "screens/box/ChoiceList.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

// An element that is not a string becomes an empty text instead of being skipped, so later items
// keep their positions and thus their tags.
static QStringList texts(const QJsonArray& array) {
    QStringList result;
    for (const auto& value : array)
        result << value.toString();
    return result;
}

// Kept outside any namespace, as Q_INIT_RESOURCE requires; the local static makes the registration
// run once.
static void loadResources() {
    // The lists live in a static library: register them before the first use.
    static const bool loaded = [] {
        Q_INIT_RESOURCE(lists);
        return true;
    }();
    Q_UNUSED(loaded);
}

QStringList ChoiceList::entries(const QString& name, int element) {
    loadResources();
    QFile file(QStringLiteral(":/lists/%1.json").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonArray list = QJsonDocument::fromJson(file.readAll()).array();
    if (element < 0)
        return texts(list);
    if (element >= list.size())
        return {};
    return texts(list.at(element).toArray());
}

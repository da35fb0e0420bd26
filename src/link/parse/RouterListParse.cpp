/*
 * Splits the network list without copying, using views into the decoded text, which must therefore
 * outlive the loop; only accepted names are copied out.
 */
#include "link/parse/RouterListParse.h"

#include "wire/NumberText.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <limits>

namespace {

qint32 int32Value(QStringView text) {
    constexpr qint64 low = std::numeric_limits<qint32>::min();
    constexpr qint64 high = std::numeric_limits<qint32>::max();
    // Clamping before the narrowing cast keeps the sign and order: 3000000000 becomes 2147483647
    // rather than wrapping to a negative number.
    return qint32(std::clamp(NumberText::integerValue(text), low, high));
}

} // namespace

QList<RouterModel> RouterListParse::parse(const QByteArray& body) {
    QList<RouterModel> routers;
    const QString text = QString::fromUtf8(body);
    for (const QStringView line : QStringView(text).split(u'\n')) {
        const QList<QStringView> fields = line.split(u',');
        if (fields.size() != 3)
            continue;
        routers.append(
            RouterModel(fields[0].toString(), int32Value(fields[1]), int32Value(fields[2])));
    }
    return routers;
}

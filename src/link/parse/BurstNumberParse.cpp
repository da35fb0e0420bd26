/*
 * Reads the burst limits from a reply, leaving a value unset when its line is absent.
 */
#include "link/parse/BurstNumberParse.h"

#include "wire/NumberText.h"

#include <QString>
#include <QStringList>

BurstNumberParse::Values BurstNumberParse::parse(const QByteArray& body) {
    Values values;
    const QStringList lines = QString::fromLatin1(body).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // Splits at the first colon only, so the number reader gets everything after it.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString name = line.left(colon).trimmed().toLower();
        const qint64 value = NumberText::integerValue(QStringView(line).mid(colon + 1));
        // A repeated name overwrites the earlier value; "TOP:9" sets top to 9 because the name was
        // lowered.
        if (name == QLatin1String("current"))
            values.current = value;
        else if (name == QLatin1String("bottom"))
            values.bottom = value;
        else if (name == QLatin1String("top"))
            values.top = value;
    }
    return values;
}

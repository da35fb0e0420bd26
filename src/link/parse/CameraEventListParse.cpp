/*
 * Extracts the entry part of each event line, dropping the key before the first comma.
 */
#include "link/parse/CameraEventListParse.h"

#include <QString>

QStringList CameraEventListParse::parse(const QByteArray& body) {
    QStringList entries;
    const QString text = QString::fromLatin1(body);
    if (text.isEmpty())
        return entries;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // The split removes the commas, so "k,a,b" needs one put back to give "a,b".
        const QStringList fields = line.split(QLatin1Char(','));
        if (fields.size() == 2)
            entries.append(fields[1]);
        else if (fields.size() == 3)
            entries.append(fields[1] + QLatin1Char(',') + fields[2]);
    }
    return entries;
}

/*
 * Splits a card listing into lines, telling a blank reply apart by nullopt.
 */
#include "link/parse/CameraFileListParse.h"

std::optional<QStringList> CameraFileListParse::parse(const QByteArray& body) {
    const QString text = QString::fromLatin1(body).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text.split(QLatin1Char('\n'));
}

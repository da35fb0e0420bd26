/*
 * Reads the shooting mode straight from comma-separated items, bypassing the line parser, and
 * fills a record whose fields stay "unknown" when not named.
 */
#include "link/parse/CameraModeParse.h"

#include <QStringList>

ModelProperty CameraModeParse::parseToModel() const {
    return parseMode(responseData());
}

ModelProperty CameraModeParse::parseMode(const QByteArray& body) {
    ModelProperty mode;
    const std::optional<QString> text = asciiText(body);
    if (!text)
        return mode;

    const QStringList items = text->trimmed().split(QLatin1Char(','));
    for (const QString& item : items) {
        const QStringList pieces = item.split(QLatin1Char('='));
        // Any piece naming a field takes the piece after it, wherever it stands.
        for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
            const QString& name = pieces.at(i);
            const QString& value = pieces.at(i + 1);
            if (name == QLatin1String("expprogram"))
                mode.setExpprogram(value);
            else if (name == QLatin1String("shutterspeed"))
                mode.setShutterspeed(value);
            else if (name == QLatin1String("drivemode"))
                mode.setDrivemode(value);
        }
    }
    return mode;
}

#include "core/CameraIdentification.h"

#include "base/ZUNODefaults.h"

#include <algorithm>

namespace CameraIdentification {

bool checkCameraName(const QString& text) {
    const QString lower = text.toLower();
    return lower.contains(QLatin1String("canon")) || lower.contains(QLatin1String("nikon"));
}

// The text after `field` (found ignoring case) up to the end of its line, or
// to the end of the text when no line break follows; nullopt without it.
static std::optional<QString> fieldValue(const QString& summary, QLatin1String field) {
    const qsizetype at = summary.indexOf(field, 0, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    const qsizetype start = at + field.size();
    qsizetype end = start;
    // Stops at either line break character, so "\r\n" endings leave no stray character in the
    // value.
    while (end < summary.size() && summary[end] != u'\n' && summary[end] != u'\r')
        ++end;
    return summary.mid(start, end - start).trimmed();
}

std::optional<SummaryIdentity> identityFromSummary(const QString& summary) {
    const auto manufacturer = fieldValue(summary, QLatin1String("manufacturer:"));
    if (!manufacturer)
        return std::nullopt;
    // Only the first word counts: "Nikon Corporation" gives "Nikon", and an empty value gives an
    // empty maker, which the check below rejects.
    const QString maker = manufacturer->section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    const QString lower = maker.toLower();
    if (lower != QLatin1String("canon") && lower != QLatin1String("nikon"))
        return std::nullopt;

    SummaryIdentity identity{maker, maker};
    if (const auto model = fieldValue(summary, QLatin1String("model:"));
        model && !model->isEmpty()) {
        // With maker "Nikon", the model "D850" becomes "Nikon D850", while "Canon EOS 6D" already
        // names a brand and stays as it is.
        identity.cameraModel =
            checkCameraName(*model) ? *model : QStringLiteral("%1 %2").arg(maker, *model);
    }
    return identity;
}

void cameraConfigWithSummary(const QString& summary) {
    const auto identity = identityFromSummary(summary);
    if (!identity) {
        ZUNODefaults::setCameraName(QVariant());
        return;
    }
    ZUNODefaults::setCameraName(identity->cameraName);
    ZUNODefaults::setCameraModel(identity->cameraModel);
    ZUNODefaults::setCameraSerial(serialFromSummary(summary));
}

QString serialFromSummary(const QString& summary) {
    const QString serial =
        fieldValue(summary, QLatin1String("serial number:")).value_or(QString()).trimmed();
    const bool named = std::any_of(serial.cbegin(), serial.cend(),
                                   [](QChar c) { return c != u'0' && !c.isSpace(); });
    return named ? serial : QString();
}

QString catalogueKey(const QString& summary, const QString& cameraModel,
                     const QString& cameraName) {
    const QString serial = serialFromSummary(summary);
    if (!serial.isEmpty()) {
        const QString model = fieldValue(summary, QLatin1String("model:")).value_or(cameraModel);
        return QStringLiteral("serial:%1#%2").arg(model, serial);
    }
    if (!cameraModel.trimmed().isEmpty())
        return QStringLiteral("model:") + cameraModel.trimmed();
    if (!cameraName.trimmed().isEmpty())
        return QStringLiteral("name:") + cameraName.trimmed();
    return {};
}

} // namespace CameraIdentification

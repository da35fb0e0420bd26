/*
 * Runs the session's template over sample facts through the same `parse` and `render` that
 * `NameTemplate` offers for real pictures, passing on their errors. No capture time is set, so
 * dates come from `now`, and no serial, so "{serial}" adds nothing.
 */
#include "session/NamePreview.h"

#include "session/NameTemplate.h"

NamePreview::Result NamePreview::of(const SessionSettings& settings, qint64 counter,
                                    const QString& camera, const QDateTime& now) {
    PictureFacts facts;
    facts.session = settings.name;
    facts.arrived = now;
    facts.counter = counter;
    facts.camera = camera;
    facts.setCameraName(QStringLiteral("IMG_0001.JPG"));
    facts.iso = QStringLiteral("100");
    facts.shutter = QStringLiteral("1/125");
    facts.aperture = QStringLiteral("5.6");
    // An empty template gives the camera's name unchanged, here IMG_0001.JPG.
    if (settings.nameTemplate.isEmpty())
        return {facts.original + u'.' + facts.ext, {}};
    const auto parsed = NameTemplate::parse(settings.nameTemplate);
    if (!parsed.ok())
        return {{}, parsed.error};
    const auto rendered = parsed.nameTemplate->render(facts);
    if (!rendered.ok())
        return {{}, rendered.error->description};
    return {*rendered.value, {}};
}

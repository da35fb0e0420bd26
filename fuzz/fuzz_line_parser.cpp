// Feeds arbitrary reply bodies to the three template parsers and the records
// built from them, and checks what must hold for every body.
#include "FuzzRequire.h"
#include "link/parse/CameraDetectParse.h"
#include "link/parse/CameraPropertyParse.h"
#include "link/parse/CameraZoomParse.h"
#include "link/records/CameraModel.h"

#include <QStringList>
#include <cstddef>
#include <cstdint>

namespace {

bool mentionsUnknown(const QString& text) {
    return text.contains(QLatin1String("unknown"), Qt::CaseInsensitive);
}

// Whatever the body holds, parsing may replace template values but must not add or drop a key or
// change a value's type. QMap returns its keys sorted, so the two key lists compare directly.
void checkTemplateKept(const BaseParse& parser, const QVariantMap& parsed) {
    const QVariantMap dictionaryTemplate = parser.DictionaryPropertyKey();
    require(parsed.keys() == dictionaryTemplate.keys());
    for (auto it = dictionaryTemplate.cbegin(); it != dictionaryTemplate.cend(); ++it)
        require(parsed.value(it.key()).typeId() == it->typeId());
}
} // namespace

// The same body goes through all three parsers in turn, so one input exercises each of them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const CameraPropertyParse propertyParse(body);
    const QVariantMap property = propertyParse.parseData();
    checkTemplateKept(propertyParse, property);
    const PropertyModel model = propertyParse.parseToModel();
    require(!mentionsUnknown(model.current()));
    for (const QString& choice : model.choice())
        require(!mentionsUnknown(choice));
    // The archived forms are compared, so a model restored from its archive must archive to the
    // same content again.
    require(PropertyModel::fromArchive(model.archive()).archive() == model.archive());

    const CameraZoomParse zoomParse(body);
    checkTemplateKept(zoomParse, zoomParse.parseData());
    require(!mentionsUnknown(zoomParse.parseToModel().current()));

    const CameraDetectParse detectParse(body);
    const QVariantMap detected = detectParse.parseData();
    checkTemplateKept(detectParse, detected);
    const CameraModel camera(detected);
    require(camera.cameraModel().startsWith(camera.cameraName()));
    require(camera.focus_stack_func() <= 1);
    // Mask 9 covers bits 0 and 3, and both must be set for every body: a status of 13 passes,
    // while 8 would trap.
    require((camera.functionStatus() & 9) == 9);
    return 0;
}

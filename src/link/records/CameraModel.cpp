/*
 * Converts a parsed detection reply into capability fields and packs them into two bit sets. The
 * constructor stores the map and runs the conversion once: names first, then the capability lists,
 * then the bits, which need the fields already read. A reply without a real property list skips
 * the lists and gets full bit sets.
 */
#include "link/records/CameraModel.h"

#include "wire/NumberText.h"

#include <QStringList>
#include <array>
#include <utility>

namespace {
// Without a real capability list the box gives no restrictions: offer all.
constexpr quint64 allProperties = 511;
// Five one-bits, 0 to 4; the property counterpart 511 has nine, 0 to 8, and the always-offered 9
// is bits 0 and 3.
constexpr quint64 allFunctions = 31;
// Bracketing and time-lapse are always offered.
constexpr quint64 alwaysOfferedFunctions = 9;
} // namespace

CameraModel::CameraModel(const QVariantMap& dicData)
    : m_dictionaryData(dicData) {
    conversionObject();
}

bool CameraModel::excludesFocusStacking(const QString& cameraModel) {
    static const QStringList excluded = {
        QStringLiteral("D700"),  QStringLiteral("D3"),  QStringLiteral("D300"),
        QStringLiteral("D300S"), QStringLiteral("D90"), QStringLiteral("D5000"),
        QStringLiteral("D60"),
    };
    // Whole words only: "D3000" is not "D3".
    const QStringList words = cameraModel.split(QLatin1Char(' '));
    for (const QString& word : words) {
        // The word is raised to upper case to match the list, so "D300s" is found as "D300S".
        if (excluded.contains(word.toUpper()))
            return true;
    }
    return false;
}

void CameraModel::conversionObject() {
    m_cameraModel = m_dictionaryData.value(QStringLiteral("Model")).toString();
    m_cameraName = m_cameraModel.section(QLatin1Char(' '), 0, 0);

    const QStringList properties =
        m_dictionaryData.value(QStringLiteral("Property")).toString().split(QLatin1Char(','));
    // A text without a comma splits into one piece, so an empty value and the template placeholder
    // both end here. The Function list is then ignored as well, and the single fields stay 0
    // although the bit sets offer everything.
    if (properties.size() <= 1) {
        m_propertyStatus = allProperties;
        m_functionStatus = allFunctions;
        return;
    }

    readCapabilities(properties, false);
    readCapabilities(
        m_dictionaryData.value(QStringLiteral("Function")).toString().split(QLatin1Char(',')),
        true);

    // Values other than 0 and 1 are deliberately not masked.
    m_propertyStatus = m_expprogram | m_shutterspeed << 1 | m_aperture << 2 | m_iso << 3 |
                       m_exposurecompensation << 4 | m_whitebalance << 5 | m_drivemode << 6 |
                       m_meteringmode << 7 | m_imageformat << 8;

    // Set from the model name, not from the reply, and needed before the function bits are
    // combined. With bulb 1 and movie 0 the result is 9 | 2 | 4 = 15, or 11 for an excluded model.
    m_focus_stack_func = excludesFocusStacking(m_cameraModel) ? 0 : 1;
    m_functionStatus =
        alwaysOfferedFunctions | m_bulb_func << 1 | m_focus_stack_func << 2 | m_movie_func << 4;
}

// Matches each name=value item against a table of member pointers, so supporting another
// capability takes a field and a table row. Names must match exactly, unlisted ones are ignored,
// and a repeated name keeps its last value.
void CameraModel::readCapabilities(const QStringList& items, bool functionList) {
    using Field = std::pair<const char*, quint64 CameraModel::*>;
    static const std::array<Field, 9> propertyFields = {{
        {"expprogram", &CameraModel::m_expprogram},
        {"aperture", &CameraModel::m_aperture},
        {"shutterspeed", &CameraModel::m_shutterspeed},
        {"iso", &CameraModel::m_iso},
        {"exposurecompensation", &CameraModel::m_exposurecompensation},
        {"meteringmode", &CameraModel::m_meteringmode},
        {"drivemode", &CameraModel::m_drivemode},
        {"whitebalance", &CameraModel::m_whitebalance},
        {"imageformat", &CameraModel::m_imageformat},
    }};
    static const std::array<Field, 2> functionFields = {{
        {"bulb_func", &CameraModel::m_bulb_func},
        {"movie_func", &CameraModel::m_movie_func},
    }};

    for (const QString& item : items) {
        const QStringList pieces = item.split(QLatin1Char('='));
        // Items without "=" leave their field at 0, which reads as not offered.
        if (pieces.size() < 2)
            continue;
        const auto assign = [&](const auto& fields) {
            for (const auto& [name, member] : fields) {
                if (pieces.at(0) == QLatin1String(name)) {
                    // A negative number keeps its two's-complement bits, as the
                    // box's value would in an unsigned field.
                    this->*member = static_cast<quint64>(NumberText::integerValue(pieces.at(1)));
                    return;
                }
            }
        };
        // The lists are kept apart: "movie_func" inside the Property text has no effect.
        if (functionList)
            assign(functionFields);
        else
            assign(propertyFields);
    }
}

/*
 * Rewrites parsed property replies in place, by brand and command number. applyGetterFixups picks
 * the rewrite: shutter speed for Canon, shutter speed and exposure compensation for Nikon; other
 * pairs leave the model untouched. The Nikon rewrites treat a choice as "index value" and keep the
 * index, changing the value alone.
 */
#include "link/commands/PropertyFixups.h"

#include "base/ZUNOGlobal.h"
#include "link/table/CameraConfigModel.h"
#include "link/table/CommandNumbers.h"
#include "wire/NumberText.h"
#include "wire/WireFormat.h"

#include <algorithm>

namespace PropertyFixups {

namespace {

constexpr long kShutterSpeed = CommandNumber::GetShutterSpeed;
constexpr long kExposureCompensation = CommandNumber::GetExposureCompensation;

// An item with fewer words than expected gives an empty text here instead of a read past the end
// of the list.
QString wordAt(const QStringList& words, qsizetype index) {
    return index < words.size() ? words[index] : QString();
}

QString nikonShutterText(const QString& value) {
    return ZUNOGlobal::nikonConvertShutterSpeed(value);
}

} // namespace

Brand currentBrand() {
    if (CameraConfigModel::isCanon())
        return Brand::Canon;
    if (CameraConfigModel::isNikon())
        return Brand::Nikon;
    return Brand::Other;
}

void nikonShutterSpeedChoices(PropertyModel& model) {
    QStringList rebuilt;
    const QStringList choices = model.choice();
    rebuilt.reserve(choices.size());
    for (const QString& item : choices) {
        const QStringList words = item.split(QLatin1Char(' '));
        const QString index = wordAt(words, 0);
        QString value = wordAt(words, 1);
        // The unit and the commas go first because the comparisons below need the bare fraction:
        // "7 65535/65534s" is cut to "65535/65534" and ends up as "7 x250".
        value.remove(QLatin1Char('s')).remove(QLatin1Char(','));
        // The two exact fractions get their own words; any other value containing 65535 reads as
        // Bulb.
        if (value.contains(QLatin1String("65535"))) {
            if (value == QLatin1String("65535/65534"))
                rebuilt << index + QLatin1String(" x250");
            else if (value == QLatin1String("65535/65533"))
                rebuilt << index + QLatin1String(" --");
            else
                rebuilt << index + QLatin1String(" Bulb");
        } else {
            rebuilt << index + QLatin1Char(' ') + nikonShutterText(value);
        }
    }
    model.setChoice(rebuilt);
}

void nikonShutterSpeedCurrent(PropertyModel& model) {
    const QString current = nikonShutterText(model.current());
    // Here x250 is recognised by the converted text "1.0", not by the raw fraction as in the
    // choices.
    model.setCurrent(current == QLatin1String("1.0") ? QStringLiteral("x250") : current);
}

void nikonExposureCompensation(PropertyModel& model) {
    QStringList rebuilt;
    const QStringList choices = model.choice();
    rebuilt.reserve(choices.size());
    for (const QString& item : choices) {
        const QStringList words = item.split(QLatin1Char(' '));
        rebuilt << wordAt(words, 0) + QLatin1Char(' ') +
                       QString::asprintf("%.1f", NumberText::doubleValue(wordAt(words, 1)));
    }
    model.setChoice(rebuilt);
    // Rounding the current value as the choices are rounded keeps the texts comparable: -0.3333
    // reads -0.3 in both.
    model.setCurrent(QString::asprintf("%.1f", NumberText::doubleValue(model.current())));
}

void applyGetterFixups(PropertyModel& model, long number, Brand brand) {
    if (brand == Brand::Canon && number == kShutterSpeed) {
        QStringList choices = model.choice();
        // Whole items change places, so each speed keeps the index it came with.
        std::reverse(choices.begin(), choices.end());
        model.setChoice(choices);
    } else if (brand == Brand::Nikon && number == kShutterSpeed) {
        nikonShutterSpeedChoices(model);
        nikonShutterSpeedCurrent(model);
    } else if (brand == Brand::Nikon && number == kExposureCompensation) {
        nikonExposureCompensation(model);
    }
}

} // namespace PropertyFixups

/*
 * Pure functions that turn the camera's choice lists into menu values and menu selections back
 * into camera indexes. valuesFor() strips the entries to their texts and remembers each entry's
 * own number; granularity() judges the spacing of those texts, which decides the step labels.
 * shotLabels() and shotOrder() share one piece of arithmetic, so a position in the shot menu fits
 * the list it was built for. cameraIndex() finally maps a list position to the number to send.
 * Nothing is kept between calls except constant tables.
 */
#include "programs/BracketingRules.h"

#include "link/table/CommandNumbers.h"

#include <QMap>
#include <cmath>
#include <cstdlib>

namespace BracketingRules {

namespace {

// A well-known value and the texts that may stand beside it in a list of third or half steps.
// Texts are compared exactly, blanks included.
struct Reference {
    QString value;
    QStringList thirds;
    QStringList halves;
    // Judging the value before a reference in last place, when the tables'
    // next values do not already name both neighbours.
    QStringList thirdsBefore = {};
    QStringList halvesBefore = {};
};

const QList<Reference>& referencesFor(const QString& property) {
    // The leading blank belongs to the text, because numberStripped() cuts an entry at its blank
    // and keeps it: "3 8" becomes " 8". Both neighbours are named, so the direction of the list
    // does not matter.
    static const QList<Reference> aperture = {
        {QStringLiteral(" 8"),
         {QStringLiteral(" 9"), QStringLiteral(" 7.1")},
         {QStringLiteral(" 9.5"), QStringLiteral(" 6.7")}},
        {QStringLiteral(" f/8"),
         {QStringLiteral(" f/9"), QStringLiteral(" f/7.1")},
         {QStringLiteral(" f/9.5"), QStringLiteral(" f/6.7")}},
        {QStringLiteral(" 16"),
         {QStringLiteral(" 18"), QStringLiteral(" 14")},
         {QStringLiteral(" 19"), QStringLiteral(" 13")}},
        {QStringLiteral(" f/16"),
         {QStringLiteral(" f/18"), QStringLiteral(" f/14")},
         {QStringLiteral(" f/19"), QStringLiteral(" f/13")}},
    };
    // No leading blank here, since shutterValues() keeps the bare second word of an entry.
    static const QList<Reference> shutter = {
        {QStringLiteral("1/2000"),
         {QStringLiteral("1/1600"), QStringLiteral("1/2500")},
         {QStringLiteral("1/1500"), QStringLiteral("1/3000")}},
        {QStringLiteral("1/1000"),
         {QStringLiteral("1/800"), QStringLiteral("1/1250")},
         {QStringLiteral("1/750"), QStringLiteral("1/1500")}},
        {QStringLiteral("1/500"),
         {QStringLiteral("1/400"), QStringLiteral("1/640")},
         {QStringLiteral("1/350"), QStringLiteral("1/750")}},
        {QStringLiteral("1/125"),
         {QStringLiteral("1/100"), QStringLiteral("1/160")},
         {QStringLiteral("1/90"), QStringLiteral("1/180")}},
    };
    // The next and the previous value are held apart: " 125" after " 100" means thirds, while "
    // 80" counts only when " 100" ends the list.
    static const QList<Reference> iso = {
        {QStringLiteral(" 100"),
         {QStringLiteral(" 125")},
         {QStringLiteral(" 140")},
         {QStringLiteral(" 80")},
         {QStringLiteral(" 70")}},
        {QStringLiteral(" 200"),
         {QStringLiteral(" 250")},
         {QStringLiteral(" 280")},
         {QStringLiteral(" 160")},
         {QStringLiteral(" 140")}},
        {QStringLiteral(" 400"),
         {QStringLiteral(" 500")},
         {QStringLiteral(" 560")},
         {QStringLiteral(" 320")},
         {QStringLiteral(" 280")}},
        {QStringLiteral(" 800"),
         {QStringLiteral(" 1000")},
         {QStringLiteral(" 1100")},
         {QStringLiteral(" 640")},
         {QStringLiteral(" 560")}},
    };
    static const QList<Reference> none;
    if (property == kAperture)
        return aperture;
    if (property == kShutter)
        return shutter;
    if (property == kIso)
        return iso;
    return none;
}

// Length of a list position written out, 1 for 0 to 9 and 2 for 10 to 99. numberStripped() cuts
// that many characters.
int decimalDigits(qsizetype n) {
    int digits = 1;
    for (; n >= 10; n /= 10)
        ++digits;
    return digits;
}

// The number a text starts with, leading blanks skipped (as strtod reads).
double leadingNumber(const QString& text) {
    const QByteArray bytes = text.trimmed().toLatin1();
    return std::strtod(bytes.constData(), nullptr);
}

} // namespace

QStringList ValueList::texts() const {
    QStringList list;
    for (const Value& value : values)
        list << value.text;
    return list;
}

std::optional<long> entryNumber(const QString& entry) {
    const qsizetype blank = entry.indexOf(QLatin1Char(' '));
    // An entry without a blank, or starting with one, has no number in front; neither has one
    // whose first word is not a whole number.
    if (blank <= 0)
        return std::nullopt;
    bool ok = false;
    const long number = entry.left(blank).toLong(&ok);
    return ok ? std::optional<long>(number) : std::nullopt;
}

ValueList numberStripped(const QStringList& choice) {
    ValueList list;
    for (qsizetype i = 0; i < choice.size(); ++i) {
        const qsizetype blank = choice[i].indexOf(QLatin1Char(' '));
        // Without a blank the entry is taken to begin with its own position, so at position 12
        // "12Auto" loses two characters and becomes "Auto".
        const QString text = blank >= 0 ? choice[i].mid(blank) : choice[i].mid(decimalDigits(i));
        list.values << Value{text, entryNumber(choice[i])};
    }
    return list;
}

ValueList shutterValues(const QStringList& choice, bool canon) {
    ValueList list;
    for (const QString& entry : choice) {
        const QStringList words = entry.split(QLatin1Char(' '));
        const QString word = words.value(1);
        // Only a second word ending in a digit is a usable speed: "5 1/125" gives "1/125", "0
        // Bulb" is dropped. For Canon the dropped entries are counted, as offsetIndex() needs them
        // to find the camera's index.
        if (!word.isEmpty() && word.back().isDigit())
            list.values << Value{word, entryNumber(entry)};
        else if (canon)
            ++list.offset;
    }
    return list;
}

ValueList canonIsoValues(const QStringList& choice) {
    ValueList list = numberStripped(choice);
    // Only an automatic entry in first place is removed. The offset of 1 makes up for it: list
    // position 0 is then camera index 1.
    if (!list.values.isEmpty() && list.values.front().text.toLower().contains(u"auto")) {
        list.values.removeFirst();
        list.offset = 1;
    }
    return list;
}

ValueList valuesFor(const QString& property, const PropertyModel& reply, bool canon) {
    if (property == kShutter)
        return shutterValues(reply.choice(), canon);
    if (property == kIso && canon)
        return canonIsoValues(reply.choice());
    return numberStripped(reply.choice());
}

std::optional<int> currentPosition(const QStringList& values, const QString& current) {
    // The list texts are trimmed but current is not, so it must come without blanks around it. The
    // first match wins.
    for (qsizetype i = 0; i < values.size(); ++i)
        if (values[i].trimmed() == current)
            return int(i);
    return std::nullopt;
}

std::optional<Value> leftOutCurrent(const QString& property, bool canon, const QStringList& choice,
                                    const ValueList& list, const QString& current) {
    for (const Value& value : list.values)
        if (value.text.trimmed() == current)
            return std::nullopt;
    // Searches the full choice, where the dropped entries still are. With "0 Auto" and "1 100" on
    // a Canon and current "Auto", the ISO list lacks it and the result is "Auto" with number 0.
    const ValueList all = numberStripped(choice);
    for (qsizetype i = 0; i < all.values.size(); ++i) {
        if (all.values[i].text.trimmed() != current)
            continue;
        if (all.values[i].number)
            return Value{current, all.values[i].number};
        // A reversed Canon shutter choice has no index by position.
        if (property == kShutter && canon)
            return std::nullopt;
        return Value{current, long(i)};
    }
    return std::nullopt;
}

Granularity granularity(const QString& property, const QStringList& values) {
    const QList<Reference>& references = referencesFor(property);
    if (references.isEmpty()) {
        if (values.size() < 2)
            return Granularity::None;
        // With no reference table, the gap between the first two numbers is matched to the nearest
        // of 1, 1/2 and 1/3, a tie going to the finer step. From -3 to -2.7 the gap is 0.3, hence
        // thirds.
        const double d = std::fabs(leadingNumber(values[1]) - leadingNumber(values[0]));
        if (std::fabs(d - 0.5) > std::fabs(d - 1))
            return Granularity::Whole;
        if (std::fabs(d - double(1.0f / 3.0f)) > std::fabs(d - 0.5))
            return Granularity::Halves;
        return Granularity::Thirds;
    }
    // The first reference present in the list decides alone; later ones are not consulted.
    for (const Reference& reference : references) {
        const qsizetype at = values.indexOf(reference.value);
        if (at < 0)
            continue;
        const bool last = at + 1 >= values.size();
        // In last place the value before is judged instead: " 160", " 200" gives thirds through
        // thirdsBefore. A reference that is the only value has no neighbour and counts as whole
        // steps.
        const QString neighbour = last ? values.value(at - 1) : values[at + 1];
        if (reference.thirds.contains(neighbour) ||
            (last && reference.thirdsBefore.contains(neighbour)))
            return Granularity::Thirds;
        if (reference.halves.contains(neighbour) ||
            (last && reference.halvesBefore.contains(neighbour)))
            return Granularity::Halves;
        return Granularity::Whole;
    }
    return Granularity::None;
}

// Label position n stands for n + 1 list entries, so "±1" is position 2 in thirds and position 0
// in whole steps. The label counts 9, 6 and 3 are the keys of convertStep() and must change
// together with it.
QStringList stepLabels(Granularity granularity) {
    switch (granularity) {
    case Granularity::Thirds:
        return {QStringLiteral("±1/3"),   QStringLiteral("±2/3"),   QStringLiteral("±1"),
                QStringLiteral("±1 1/3"), QStringLiteral("±1 2/3"), QStringLiteral("±2"),
                QStringLiteral("±2 1/3"), QStringLiteral("±2 2/3"), QStringLiteral("±3")};
    case Granularity::Halves:
        return {QStringLiteral("±1/2"), QStringLiteral("±1"),     QStringLiteral("±1 1/2"),
                QStringLiteral("±2"),   QStringLiteral("±2 1/2"), QStringLiteral("±3")};
    case Granularity::Whole:
        return {QStringLiteral("±1"), QStringLiteral("±2"), QStringLiteral("±3")};
    case Granularity::None:
        break;
    }
    return {};
}

// Carries a step choice over to a menu of another granularity. From thirds to halves, position 2
// ("±1") becomes 1 ("±1") and position 3 ("±1 1/3") becomes 2 ("±1 1/2"). Pairs without a row,
// equal counts among them, return the step unchanged.
int convertStep(int fromCount, int toCount, int step) {
    static const QMap<QPair<int, int>, QList<int>> table = {
        {{9, 6}, {0, 0, 1, 2, 2, 3, 4, 4, 5}}, {{6, 9}, {0, 2, 3, 5, 6, 8}},
        {{9, 3}, {0, 0, 0, 1, 1, 1, 2, 2, 2}}, {{3, 9}, {2, 5, 8}},
        {{6, 3}, {0, 0, 1, 1, 2, 2}},          {{3, 6}, {1, 3, 5}},
    };
    const QList<int> row = table.value({fromCount, toCount});
    if (step < 0 || step >= row.size())
        return step;
    return row[step];
}

QStringList shotLabels(int count, int start, int step, int stepLabelCount) {
    QStringList labels{QStringLiteral("1")};
    if (stepLabelCount <= 0 || step < 0)
        return labels;
    // The nearer end of the list limits the pairs of shots. With 19 values, start 9 and step 2
    // this is 9 / 3 = 3, giving 1, 3, 5 and 7. A start of -1 leaves only "1".
    const int n = std::min(start, count - 1 - start) / (step + 1);
    for (int k = 1; k <= n; ++k)
        labels << QString::number(2 * k + 1);
    return labels;
}

// Start first, then a pair above and below at growing distance: start 9, step 2 and shot position
// 2 give 9, 12, 6, 15, 3. Bounds are not checked, so shotPosition must come from shotLabels() for
// the same start and step.
QList<int> shotOrder(int start, int step, int shotPosition) {
    const int d = step + 1;
    QList<int> order{start};
    for (int k = 1; k <= shotPosition; ++k)
        order << start + k * d << start - k * d;
    return order;
}

long offsetIndex(const QString& property, bool canon, int i, int count, int isoOffset,
                 int shutterOffset) {
    if (property == kIso)
        return i + isoOffset;
    // Canon shutter positions run against the camera's order: with 10 values and offset 1,
    // position 0 is index 10 and position 9 is index 1.
    if (property == kShutter && canon)
        return count - 1 - i + shutterOffset;
    return i;
}

long cameraIndex(const QString& property, bool canon, const ValueList& list, int i) {
    // The number read from the entry itself takes precedence; the position arithmetic serves only
    // entries that carried none.
    if (i >= 0 && i < list.values.size() && list.values[i].number)
        return *list.values[i].number;
    const int iso = property == kIso ? list.offset : 0;
    const int shutter = property == kShutter ? list.offset : 0;
    return offsetIndex(property, canon, i, int(list.values.size()), iso, shutter);
}

long getCodeFor(const QString& property) {
    if (property == kAperture)
        return CommandNumber::GetAperture;
    if (property == kShutter)
        return CommandNumber::GetShutterSpeed;
    if (property == kIso)
        return CommandNumber::GetIso;
    // Any property other than the three above is treated as exposure compensation, here and in
    // setCodeFor(), so both address the same setting.
    return CommandNumber::GetExposureCompensation;
}

long setCodeFor(const QString& property, bool nikon) {
    if (property == kAperture)
        return CommandNumber::SetAperture;
    if (property == kShutter)
        return CommandNumber::SetShutterSpeed;
    // ISO is the one property whose set code depends on the make.
    if (property == kIso)
        return nikon ? CommandNumber::SetNikonIso : CommandNumber::SetIso;
    return CommandNumber::SetExposureCompensation;
}

// The second property is chosen only when there are at least two and exposure is not among them;
// an empty list also gives 0.
int preselectedProperty(const QStringList& properties) {
    if (properties.contains(kExposure) || properties.size() < 2)
        return 0;
    return 1;
}

} // namespace BracketingRules

/*
 * Turns a camera property's value and choice list into a menu, and a menu pick into the set
 * requests it takes. splitEntry feeds buildMenu, whose items indexForItem and validIndexes later
 * read back as camera indexes, while stepsForIndex turns such an index into requests. The
 * functions keep no state. They share one convention for Nikon ISO: nikonIsoModel puts an "Auto"
 * entry first, and the other functions treat item 0 as index -1.
 */
#include "programs/ExposureControlRule.h"

#include "base/ZUNOGlobal.h"

namespace ExposureControlRule {

int bitPosition(long getCode) {
    switch (getCode) {
    case 4003:
        return 1;
    case 4002:
        return 2;
    case 4004:
    // Both ISO get codes share position 3, so one mask bit governs ISO whichever code it was read
    // with.
    case kNikonIsoGet:
        return 3;
    case 4005:
        return 4;
    case 4009:
        return 5;
    case 4008:
        return 6;
    case 4007:
        return 7;
    case 4010:
        return 8;
    default: // 4001, and codes outside the panel such as 4006
        return 0;
    }
}

bool isIsoLabel(const QString& label) {
    return label.trimmed().toLower() == QLatin1String("iso");
}

std::optional<bool> enabled(std::optional<qint64> modeMask, qint64 propertyStatus, long getCode,
                            const QString& label, bool modeSettable) {
    if (!modeMask || *modeMask <= 0)
        return std::nullopt;
    // An exact, case-sensitive match on the untranslated label; it is tested before the mask bits,
    // which have no say here.
    if (label == QLatin1String("Shooting Mode"))
        return modeSettable;
    return ZUNOGlobal::isExposureControlAllowed(*modeMask, propertyStatus, bitPosition(getCode));
}

bool showsValue(bool isEnabled, bool nikon) {
    return isEnabled || nikon;
}

// "3 1/125" gives number "3" and value "1/125"; later blanks stay in the value. An entry without a
// blank is all number, with an empty value.
MenuItem splitEntry(const QString& entry) {
    const qsizetype blank = entry.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return MenuItem{QString(), entry, QString()};
    return MenuItem{entry.mid(blank + 1), entry.left(blank), QString()};
}

Menu buildMenu(const PropertyModel& model, bool nikonIso,
               const std::function<QString(const QString&)>& translate) {
    Menu menu;
    const QStringList choices = model.choice();
    for (qsizetype i = 0; i < choices.size(); ++i) {
        MenuItem item = splitEntry(choices[i]);
        QString title;
        if (translate)
            title = translate(model.label() + QLatin1Char(' ') + item.value);
        item.title = title.isEmpty() ? item.value : title;
        // The first matching entry wins when values repeat. With "0 Auto", "0 100", "1 200" and
        // current "200", selected is 2 and currentIndex is "1".
        if (menu.selected < 0 && item.value == model.current()) {
            menu.selected = int(i);
            // The "Auto" item is not an ISO value: a preset saved now must
            // switch automatic ISO on, not set the first ISO.
            menu.currentIndex = nikonIso && i == 0 ? QString::number(kAutoIsoIndex) : item.number;
        }
        menu.items << item;
    }
    return menu;
}

PropertyModel nikonIsoModel(const std::optional<PropertyModel>& reply, const QString& label,
                            bool autoIso) {
    PropertyModel model = reply.value_or(PropertyModel());
    model.setLabel(label);
    // The text must equal the value of the "0 Auto" entry added below, as buildMenu compares them
    // exactly to find the selection.
    if (autoIso)
        model.setCurrent(QStringLiteral("Auto"));
    if (model.current().toLower().contains(QLatin1String("unknown")))
        model.setCurrent(QString());
    QStringList choice = model.choice();
    // An empty list stays empty, so a failed read does not offer a lone "Auto" item.
    if (!choice.isEmpty()) {
        choice.prepend(QStringLiteral("0 Auto"));
        model.setChoice(choice);
    }
    return model;
}

Codes codesFor(const QString& label, long getCode, long setCode, bool nikon) {
    if (nikon && isIsoLabel(label))
        return Codes{kNikonIsoGet, kNikonIsoSet};
    return Codes{getCode, setCode};
}

QList<SetStep> stepsForIndex(const QString& currentIndex, long i, long setCode) {
    if (currentIndex == QString::number(i))
        return {};
    if (setCode != kNikonIsoSet)
        return {SetStep{setCode, i}};
    if (i == kAutoIsoIndex)
        return {SetStep{kNikonAutoIsoSet, 0}};
    // Automatic ISO is switched off before the value is set. Going from "-1" to index 4 gives
    // {50041, 1}, then {50042, 4}; going back to -1 takes only {50041, 0}.
    return {SetStep{kNikonAutoIsoSet, 1}, SetStep{kNikonIsoSet, i}};
}

std::optional<long> indexForItem(const Menu& menu, int tag, bool nikonIso) {
    // The range check comes before the "Auto" case, so tag 0 of an empty menu gives nothing rather
    // than -1.
    if (tag < 0 || tag >= menu.items.size())
        return std::nullopt;
    if (nikonIso && tag == 0)
        return kAutoIsoIndex;
    // Found by the entry, never by a (translated) title; the entry's number
    // is the camera's own index (on Canon the shutter list is reversed).
    bool ok = false;
    const long number = menu.items[tag].number.toLong(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

QList<long> validIndexes(const Menu& menu, bool nikonIso) {
    QList<long> indexes;
    for (qsizetype i = 0; i < menu.items.size(); ++i) {
        if (nikonIso && i == 0) {
            indexes << kAutoIsoIndex;
            continue;
        }
        bool ok = false;
        const long number = menu.items[i].number.toLong(&ok);
        // Entries whose number does not parse are left out, so positions in this list need not
        // match menu positions.
        if (ok)
            indexes << number;
    }
    return indexes;
}

} // namespace ExposureControlRule

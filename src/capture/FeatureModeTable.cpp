/*
 * Translates a mode number into plain flags for the caller to act on; nothing is sent or shown
 * here.
 */
#include "capture/FeatureModeTable.h"

#include "core/FeatureModes.h"

#include <QRegularExpression>
#include <QStringList>

FeatureModeTable::Leaving FeatureModeTable::leaving(long current) {
    Leaving out;
    out.stopVideoMode = current == FeatureModes::kMovie;
    out.sendLeaveBulb = current == FeatureModes::kBulb;
    return out;
}

FeatureModeTable::Entering FeatureModeTable::entering(long next) {
    Entering out;
    switch (next) {
    case FeatureModes::kMovie:
        // The movie mode returns before the common tail, so it names no panel and leaves
        // liveViewOff false.
        out.movieEntry = true;
        out.known = true;
        return out;
    case FeatureModes::kSingle:
        out.panel = Panel::QuickMenu;
        break;
    case FeatureModes::kTimeLapse:
        out.panel = Panel::TimeLapse;
        break;
    case FeatureModes::kFocusStacking:
        out.panel = Panel::FocusStacking;
        break;
    case FeatureModes::kBulb:
        out.panel = Panel::Bulb;
        out.sendEnterBulb = true;
        break;
    case FeatureModes::kBracketing:
        out.panel = Panel::Bracketing;
        out.reloadPanel = true;
        break;
    default:
        // An unlisted mode returns the defaults, with known false and no panel.
        return out;
    }
    out.known = true;
    out.liveViewOff = true;
    // The quick menu opens on request; a program's panel shows at once.
    out.showPanel = out.panel != Panel::QuickMenu;
    out.quickMenuChecked = out.showPanel;
    return out;
}

bool FeatureModeTable::readsMovieSwitch(const QString& modelName) {
    static const QStringList kModels = {QStringLiteral("Z6"), QStringLiteral("D850"),
                                        QStringLiteral("Z7")};
    // Whole words are compared, so "Nikon Z6" matches through "Z6", while "Z6II" or "Z 6" does
    // not.
    const QStringList words =
        modelName.toUpper().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString& word : words)
        if (kModels.contains(word))
            return true;
    return false;
}

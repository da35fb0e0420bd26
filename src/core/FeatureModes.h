#pragma once

#include <QList>
#include <QString>
#include <optional>

// The application's shooting programs ("feature modes") with the picture the
// feature button shows and the caption the picker shows for each.
class FeatureModes {
public:
    static constexpr long kSingle = 101;
    static constexpr long kContinuous = 102;
    static constexpr long kBulb = 103;
    static constexpr long kFocusStacking = 104;
    static constexpr long kTimeLapse = 106;
    static constexpr long kMovie = 107;
    static constexpr long kBracketing = 108;

    // The feature button's picture for a mode, nothing for a number the
    // application does not know.
    static std::optional<QString> imageFor(long mode);

    struct PickerEntry {
        long mode;
        const char* captionKey;
    };
    // The picker's buttons, in the order shown.
    static const QList<PickerEntry>& pickerEntries();
};

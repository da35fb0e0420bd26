#pragma once

#include <QString>

// The box firmware the application carries, and how a version text the box
// reports compares with it.
class FirmwareVersion {
public:
    static constexpr const char* kLatest = "2.600";

    // The leading number of a version text as a float-parsing routine reads
    // it ("2.51" -> 2.51, "2.6b" -> 2.6); 0 when the text starts with none.
    static float number(const QString& version);
    // The box already runs the carried firmware or a newer one.
    static bool isUpToDate(const QString& version);

    // What an update may be chosen from: digits with at most one fraction
    // ("2.51", "1.4"), and for the device version digits alone. The lenient
    // number() reads "nan", "-5" or " 3" as some version, which would pick a
    // build the box cannot take. One line end after the text is allowed.
    static bool isReadable(const QString& version);
    static bool isReadableDevice(const QString& deviceVersion);
    // The text without the line end that isReadable allows.
    static QString withoutLineEnd(const QString& text);
    // A box text made safe to show anywhere (an alert, a terminal, rich
    // text): printable ASCII but <, > and & as it is, the rest as \xHH or
    // \uHHHH, cut after kShownLimit characters.
    static QString shown(const QString& text);
    static constexpr int kShownLimit = 40;

    // The box's version and the carried one as they are put side by side:
    // with as many decimals each, so "2.51" and "2.600" read "2.51" and
    // "2.60". The box's text keeps its own form; only zeros are added or
    // dropped, and only the carried version's trailing zeros are dropped. A
    // box text that is not a plain version is left as it is (made safe
    // with shown()).
    struct Pair {
        QString current;
        QString latest;
    };
    static Pair inOneForm(const QString& current, const QString& latest);
};

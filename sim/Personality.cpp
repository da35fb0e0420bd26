/*
 * Builds the description of a simulated camera body from its short name. byName() picks a model
 * function, which starts from the values common to its maker, then adds model texts, version,
 * lists and defaults, and in some cases overrides what the maker's function set. Aperture and ISO
 * lists are cut from two shared series instead of being written out for each body. Defaults are
 * plain texts that are looked up in those lists later, so each must be spelled exactly like an
 * entry, prefix included.
 */
#include "sim/Personality.h"

namespace {

// Third-stop series from which the bodies' lists are cut.
const QStringList kApertureStops = {
    QStringLiteral("1.4"), QStringLiteral("1.6"), QStringLiteral("1.8"), QStringLiteral("2"),
    QStringLiteral("2.2"), QStringLiteral("2.5"), QStringLiteral("2.8"), QStringLiteral("3.2"),
    QStringLiteral("3.5"), QStringLiteral("4"),   QStringLiteral("4.5"), QStringLiteral("5"),
    QStringLiteral("5.6"), QStringLiteral("6.3"), QStringLiteral("7.1"), QStringLiteral("8"),
    QStringLiteral("9"),   QStringLiteral("10"),  QStringLiteral("11"),  QStringLiteral("13"),
    QStringLiteral("14"),  QStringLiteral("16"),  QStringLiteral("18"),  QStringLiteral("20"),
    QStringLiteral("22"),  QStringLiteral("25"),  QStringLiteral("29"),  QStringLiteral("32"),
};

// Must stay in ascending order, since cut() takes everything between two positions. Like the
// aperture series, it is built during static initialization, so byName() should not be called from
// another file's static initializers.
const QStringList kIsoStops = {
    QStringLiteral("50"),    QStringLiteral("64"),    QStringLiteral("80"),
    QStringLiteral("100"),   QStringLiteral("125"),   QStringLiteral("160"),
    QStringLiteral("200"),   QStringLiteral("250"),   QStringLiteral("320"),
    QStringLiteral("400"),   QStringLiteral("500"),   QStringLiteral("640"),
    QStringLiteral("800"),   QStringLiteral("1000"),  QStringLiteral("1250"),
    QStringLiteral("1600"),  QStringLiteral("2000"),  QStringLiteral("2500"),
    QStringLiteral("3200"),  QStringLiteral("4000"),  QStringLiteral("5000"),
    QStringLiteral("6400"),  QStringLiteral("8000"),  QStringLiteral("10000"),
    QStringLiteral("12800"), QStringLiteral("16000"), QStringLiteral("20000"),
    QStringLiteral("25600"), QStringLiteral("32000"), QStringLiteral("40000"),
    QStringLiteral("51200"),
};

// Returns the stretch from first to last, both included, with the prefix put before each value.
// The ends are given without the prefix: "4" to "22" with "f/" gives the 16 values "f/4" to
// "f/22".
QStringList cut(const QStringList& series, const QString& first, const QString& last,
                const QString& prefix = {}) {
    const qsizetype from = series.indexOf(first);
    const qsizetype to = series.indexOf(last);
    QStringList values;
    // An unknown first value gives from = -1 and an unknown last one gives to = -1; either way the
    // loop does not run and the list is empty. A misspelled end therefore shows up as a body
    // without choices, not as an error.
    for (qsizetype i = from; i >= 0 && i <= to; ++i)
        values << prefix + series[i];
    return values;
}

// Sets only what the Canon bodies share. The caller still has to fill in the summary model,
// version, programs, apertures and ISO values, and its programs must contain "M" for the default
// to be found.
Personality canonBody(const QString& name, const QString& detectionModel) {
    Personality p;
    p.name = name;
    // The brand also decides the live-view geometry and the movie frame format in LiveViewService.
    p.brand = Personality::Brand::Canon;
    p.detectionModel = detectionModel;
    p.manufacturer = QStringLiteral("Canon Inc.");
    p.programProperty = QStringLiteral("autoexposuremode");
    p.defaultProgram = QStringLiteral("M");
    return p;
}

// Serves two names, "canon" and "canon-summary", which differ only in their model texts; a change
// here affects both.
Personality canon80D(const QString& name, const QString& detectionModel) {
    Personality p = canonBody(name, detectionModel);
    p.summaryModel = QStringLiteral("Canon EOS 80D");
    p.version = QStringLiteral("3-1.0.2");
    p.programs = {QStringLiteral("P"),
                  QStringLiteral("Tv"),
                  QStringLiteral("Av"),
                  QStringLiteral("M"),
                  QStringLiteral("Bulb"),
                  QStringLiteral("Custom"),
                  QStringLiteral("Green"),
                  QStringLiteral("Flash Off"),
                  QStringLiteral("Portrait"),
                  QStringLiteral("Landscape"),
                  QStringLiteral("Closeup"),
                  QStringLiteral("Sports"),
                  QStringLiteral("Night Portrait"),
                  QStringLiteral("Movie")};
    p.apertures = cut(kApertureStops, QStringLiteral("3.5"), QStringLiteral("22"));
    p.defaultAperture = QStringLiteral("5.6");
    // "Auto" is an ordinary first entry, so index 0 means automatic and "100" is at index 1. The
    // Nikon lists have no such entry, because there automatic ISO is a property of its own.
    p.isos = QStringList{QStringLiteral("Auto")} +
             cut(kIsoStops, QStringLiteral("100"), QStringLiteral("16000"));
    p.defaultIso = QStringLiteral("100");
    return p;
}

Personality canon1DX() {
    // The model text carries "EOS 1D": the program property of this body is
    // the mode dial, "autoexposuremodedial".
    Personality p = canonBody(QStringLiteral("canon-1d"), QStringLiteral("Canon EOS 1D X Mark II"));
    p.summaryModel = p.detectionModel;
    p.version = QStringLiteral("3-1.1.6");
    // Replaces the name set by canonBody(), so it has to come after that call.
    p.programProperty = QStringLiteral("autoexposuremodedial");
    p.programs = {QStringLiteral("P"),       QStringLiteral("Tv"),     QStringLiteral("Av"),
                  QStringLiteral("M"),       QStringLiteral("Bulb"),   QStringLiteral("Custom1"),
                  QStringLiteral("Custom2"), QStringLiteral("Custom3")};
    p.apertures = cut(kApertureStops, QStringLiteral("2.8"), QStringLiteral("22"));
    p.defaultAperture = QStringLiteral("8");
    p.isos = QStringList{QStringLiteral("Auto")} +
             cut(kIsoStops, QStringLiteral("100"), QStringLiteral("51200"));
    p.defaultIso = QStringLiteral("200");
    p.batteryLevel = 90;
    return p;
}

// Sets what the Nikon bodies share. Version and apertures, with their default, are left to the
// caller, as is the ISO list.
Personality nikonBody(const QString& name, const QString& detectionModel,
                      const QString& summaryModel) {
    Personality p;
    p.name = name;
    p.brand = Personality::Brand::Nikon;
    p.detectionModel = detectionModel;
    p.manufacturer = QStringLiteral("Nikon Corporation");
    p.summaryModel = summaryModel;
    p.programProperty = QStringLiteral("expprogram");
    p.programs = {QStringLiteral("P"),
                  QStringLiteral("S"),
                  QStringLiteral("A"),
                  QStringLiteral("M"),
                  QStringLiteral("Auto"),
                  QStringLiteral("Automatic (No Flash)"),
                  QStringLiteral("Portrait"),
                  QStringLiteral("Landscape"),
                  QStringLiteral("Sports"),
                  QStringLiteral("Closeup"),
                  QStringLiteral("Night Portrait")};
    p.defaultProgram = QStringLiteral("M");
    // Only a starting value: nikonD90() replaces it with "200". A body whose ISO list lacks "100"
    // would have to do the same.
    p.defaultIso = QStringLiteral("100");
    return p;
}

Personality nikonD750() {
    Personality p =
        nikonBody(QStringLiteral("nikon"), QStringLiteral("Nikon D750"), QStringLiteral("D750"));
    p.version = QStringLiteral("V1.13");
    // The prefix becomes part of each value, so the default below is "f/8" and not "8".
    p.apertures =
        cut(kApertureStops, QStringLiteral("4"), QStringLiteral("22"), QStringLiteral("f/"));
    p.defaultAperture = QStringLiteral("f/8");
    // These ends take in the whole series, so a stop added between them also appears on this body.
    p.isos = cut(kIsoStops, QStringLiteral("50"), QStringLiteral("51200"));
    p.batteryLevel = 80;
    return p;
}

Personality nikonD90() {
    // Its mode dial cannot be set from outside, it records no movie through
    // the box and it has no photo/movie live-view switch.
    Personality p =
        nikonBody(QStringLiteral("nikon-d90"), QStringLiteral("Nikon D90"), QStringLiteral("D90"));
    p.version = QStringLiteral("V1.00");
    // NikonCamera turns this into read-only access for the program property; the list of programs
    // stays visible.
    p.programSettable = false;
    p.movieFunction = false;
    p.liveViewSelector = false;
    p.apertures =
        cut(kApertureStops, QStringLiteral("3.5"), QStringLiteral("22"), QStringLiteral("f/"));
    p.defaultAperture = QStringLiteral("f/5.6");
    p.isos = cut(kIsoStops, QStringLiteral("100"), QStringLiteral("6400"));
    p.defaultIso = QStringLiteral("200");
    p.batteryLevel = 55;
    return p;
}

// The brand is still Nikon here, so the simulator behaves as one; only the texts given for
// detection leave the maker out.
Personality nikonUnnamed() {
    // Detection names no maker; only the summary's Manufacturer line does.
    Personality p =
        nikonBody(QStringLiteral("unnamed"), QStringLiteral("D5300"), QStringLiteral("D5300"));
    p.version = QStringLiteral("V1.03");
    p.apertures =
        cut(kApertureStops, QStringLiteral("3.5"), QStringLiteral("22"), QStringLiteral("f/"));
    p.defaultAperture = QStringLiteral("f/5.6");
    p.isos = cut(kIsoStops, QStringLiteral("100"), QStringLiteral("25600"));
    p.liveViewSelector = false;
    p.batteryLevel = 65;
    return p;
}

} // namespace

// These names must be the ones byName() compares with; a body added to one of the two has to be
// added to the other.
QStringList Personality::names() {
    return {QStringLiteral("canon"),   QStringLiteral("canon-1d"),  QStringLiteral("canon-summary"),
            QStringLiteral("nikon"),   QStringLiteral("nikon-d90"), QStringLiteral("unnamed"),
            QStringLiteral("nocamera")};
}

// The comparison is exact and case-sensitive, and each call builds a fresh Personality.
std::optional<Personality> Personality::byName(QStringView name) {
    if (name == u"canon")
        return canon80D(QStringLiteral("canon"), QStringLiteral("Canon EOS 80D"));
    if (name == u"canon-1d")
        return canon1DX();
    if (name == u"canon-summary") {
        // A Canon whose detection Model line lacks the maker word.
        Personality p = canon80D(QStringLiteral("canon-summary"), QStringLiteral("EOS 80D"));
        // canon80D() has already stored the full "Canon EOS 80D" here, so the shorter text must be
        // set after it.
        p.summaryModel = QStringLiteral("EOS 80D");
        return p;
    }
    if (name == u"nikon")
        return nikonD750();
    if (name == u"nikon-d90")
        return nikonD90();
    if (name == u"unnamed")
        return nikonUnnamed();
    // Having no camera is a valid choice, unlike an unknown name. The result carries just its name
    // and leaves the other fields at their defaults, so the brand in it says nothing.
    if (name == u"nocamera") {
        Personality p;
        p.name = QStringLiteral("nocamera");
        return p;
    }
    // Callers must check for this before using the result; no default body is substituted.
    return std::nullopt;
}

#pragma once

#include "core/BoxChoice.h"

#include <QString>
#include <QStringList>
#include <optional>

// The command line of zuno-remote. Both options are extensions for testing
// and demonstration; without them the box address is derived as usual.
// --box HOST[:PORT] uses that box address instead of the derived one;
// --demo[=PERSONALITY] runs the simulated box inside the process (an empty
// text picks the default camera).
struct LaunchOptions : BoxChoice {
    struct ParseResult;
    // `arguments` without the program name. Arguments Qt itself consumes
    // (-platform, -style, ...) are gone by then.
    static ParseResult parse(const QStringList& arguments);
    static QString usage();
};

struct LaunchOptions::ParseResult {
    std::optional<LaunchOptions> options;
    QString error;
    bool helpRequested = false;
};

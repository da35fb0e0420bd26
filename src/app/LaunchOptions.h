#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The command line of zuno-remote. Both options are extensions for testing
// and demonstration; without them the box address is derived as usual.
struct LaunchOptions {
    // --box HOST[:PORT]: use this box address instead of the derived one.
    std::optional<QString> box;
    // --demo[=PERSONALITY]: run the simulated box inside the process (an
    // empty text picks the default camera).
    std::optional<QString> demoPersonality;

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

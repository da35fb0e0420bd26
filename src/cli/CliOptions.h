#pragma once

#include "core/BoxChoice.h"

#include <QString>
#include <QStringList>
#include <optional>

// zuno-cli [--box HOST[:PORT]] [--demo[=PERSONALITY]] [--json] COMMAND [ARGS]
struct CliOptions : BoxChoice {
    bool json = false;
    bool verbose = false;
    QString command;
    QStringList args;

    struct ParseResult;
    static ParseResult parse(const QStringList& arguments);

    static QString usage();
};

struct CliOptions::ParseResult {
    std::optional<CliOptions> options;
    QString error; // usage error text when options is empty
    bool helpRequested = false;
    bool versionRequested = false;
};

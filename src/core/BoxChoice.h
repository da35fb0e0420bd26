#pragma once

#include <QString>
#include <optional>

class OptionWalker;

// Where a program finds its box, from its command line: --box HOST[:PORT]
// (an explicit address) or --demo[=PERSONALITY] (the simulator inside the
// process). zuno-remote and zuno-cli read these two options alike.
struct BoxChoice {
    std::optional<QString> box;
    std::optional<QString> demoPersonality; // set (possibly empty) with --demo

    // Adds the two options to a program's walker; they fill this object,
    // which must outlive the walk.
    void addOptions(OptionWalker& walker);

    // The error text when both options were given, else an empty text.
    QString conflict() const;
};

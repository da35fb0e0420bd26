#include "core/BoxChoice.h"

#include "base/OptionWalker.h"

void BoxChoice::addOptions(OptionWalker& walker) {
    walker
        .joinedValue(QStringLiteral("--demo"),
                     [this](const std::optional<QString>& personality) {
                         demoPersonality = personality.value_or(QString());
                         return QString();
                     })
        .value(QStringLiteral("--box"),
               [this](const QString& address) {
                   box = address;
                   return QString();
               })
        .joined()
        .needs(QStringLiteral("--box needs an address"));
}

QString BoxChoice::conflict() const {
    // Tests presence, not content, so a bare --demo counts too.
    return box && demoPersonality ? QStringLiteral("--box and --demo exclude each other")
                                  : QString();
}

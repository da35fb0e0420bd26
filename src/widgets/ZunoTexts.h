#pragma once

#include <QString>
#include <QStringList>

// The one way to the application's texts: localization keys looked up in the
// "Localizable" context (QCoreApplication::translate), backed by the compiled
// English table :/translations/zuno_en.qm.
class ZunoTexts {
public:
    // Loads and installs the table into the running application once (call it
    // at start-up on the GUI thread; the lookups also do it there); false when
    // there is no application object or the table cannot be loaded.
    static bool install();

    // The text for `key`; the key itself when the table has none, as the
    // platform's lookup does.
    static QString localized(const char* key);
    static QString localized(const QString& key);
    // A format text with %1, %2, ... filled from `args` in order.
    static QString localized(const QString& key, const QStringList& args);

    // Texts that name the user's computer say "{computer}"; it is filled from
    // the table per platform ("Computer Word Mac" on macOS, "Computer Word"
    // elsewhere), so a Linux or Windows user is not told about a Mac.
    static QString withPlatformWords(const QString& text, bool macOS);
    static constexpr bool kMacOS =
#ifdef Q_OS_MACOS
        true;
#else
        false;
#endif

    // Whether the table holds a text for `key` (installs the table first).
    static bool hasText(const QString& key);
    static QStringList keysWithoutText(const QStringList& keys);
};

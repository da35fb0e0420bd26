#pragma once

#include <QString>
#include <optional>

// What the box can carry in a join: "name,security,password" in UTF-8, with
// the name ending at the first comma and the list being one network a line.
// Checked before anything is sent, by the window's sheets and by zuno-cli.
class NetworkInput {
public:
    NetworkInput() = delete;

    // 802.11 limits, in UTF-8 bytes.
    static constexpr int kMaxNameBytes = 32;
    static constexpr int kMaxPasswordBytes = 64;

    // The localization key of what is wrong, or nullptr when the join may go
    // out. A password is only looked at for a secured network (security > 0).
    static const char* problem(const QString& name, int security, const QString& password);
    // The same checks one part at a time, in the order problem() makes them.
    static const char* nameProblem(const QString& name);
    static const char* passwordProblem(int security, const QString& password);

    // A security type typed as text: decimal digits only, within int. The
    // box reads it as unsigned, so "-1" would arrive as 4294967295, and an
    // overflowing number would be sent as 0 with the password dropped.
    static std::optional<int> securityFromText(const QString& text);

    // The English text of a problem key, for the command line (the window
    // looks the key up in its text table).
    static QString describe(const char* key);
};

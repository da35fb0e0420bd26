#pragma once

#include <QString>

// What the box can carry in a join: "name,security,password" in UTF-8, with
// the name ending at the first comma and the list being one network a line.
// Checked in the sheets before anything is sent.
class NetworkInput {
public:
    NetworkInput() = delete;

    // 802.11 limits, in UTF-8 bytes.
    static constexpr int kMaxNameBytes = 32;
    static constexpr int kMaxPasswordBytes = 64;

    // The localization key of what is wrong, or nullptr when the join may go
    // out. A password is only looked at for a secured network (security > 0).
    static const char* problem(const QString& name, int security, const QString& password);
};

#pragma once

#include <QString>

// Keeps a test away from the user's settings, folders, catalogue and keyring:
// HOME and the XDG folders point into a temporary folder of the process and
// Qt's test mode is on. Call before anything touches the preferences.
enum class SessionBus {
    Unreachable, // no keyring: the credential store falls back as without one
    Kept,        // the test's own Secret Service (scripts/keyring-session)
};
void isolateUserStores(SessionBus bus = SessionBus::Unreachable);
// The temporary folder the user stores point into (empty before isolating).
QString userStoresRoot();
// Puts a copy of `source` at `target` in place of whatever is there, making
// its folder: a user file (a preference file of a former build) as found.
bool placeCopy(const QString& source, const QString& target);

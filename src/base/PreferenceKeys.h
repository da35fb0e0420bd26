#pragma once

// The preference keys that more than one class of this folder needs: the keys
// of a network record, one element of the stored list of Wi-Fi networks the
// box has been given. The preference store reads and writes that list and
// RouterList edits it; the keys live here so that neither includes the other
// for them.
struct PreferenceKeys {
    PreferenceKeys() = delete;

    static constexpr const char* kSaveRouterSSIDKey = "ZUNOSaveRouterSSID";
    static constexpr const char* kSaveRouterEncryptionenKey = "ZUNOSaveRouterEncryptionen";
    static constexpr const char* kSaveRouterSaveKey = "ZUNOSaveRouterSave";
    // Only in records written by older builds, which kept the password in the
    // preference file; read, then moved to the credential store.
    static constexpr const char* kSaveRouterPasswordKey = "ZUNOSaveRouterPassword";
};

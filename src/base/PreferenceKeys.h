#pragma once

// The preference keys stored by something other than a typed setting of
// ZUNODefaults' table: the list of Wi-Fi networks the box has been given and
// the keys of its records (SavedNetworks keeps the list, RouterList edits
// it), the last time-lapse job sent to a box, and the folder of presets. The
// keys live here, below all of their users, so that none includes another
// for them.
struct PreferenceKeys {
    PreferenceKeys() = delete;

    // The network list, and the keys of one of its records.
    static constexpr const char* kAddNewRouterKey = "ZUNOAddNewRouter";
    static constexpr const char* kSaveRouterSSIDKey = "ZUNOSaveRouterSSID";
    static constexpr const char* kSaveRouterEncryptionenKey = "ZUNOSaveRouterEncryptionen";
    static constexpr const char* kSaveRouterSaveKey = "ZUNOSaveRouterSave";
    // Only in records written by older builds, which kept the password in the
    // preference file; read, then moved to the credential store.
    static constexpr const char* kSaveRouterPasswordKey = "ZUNOSaveRouterPassword";

    // The last time-lapse job sent to a box (its address, frames and
    // interval), so that a job found running on that box later has a known
    // end.
    static constexpr const char* kTimeLapseLastJobKey = "ZUNOTimeLapseLastJob";

    // The folder a preset was last saved to or loaded from.
    static constexpr const char* kPresetFolderKey = "ZUNOPresetFolder";
};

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

    // The focus-stacking panel's last picture count and step (menu texts).
    static constexpr const char* kFocusStackNumberKey = "ZUNOFocusStackNumber";
    static constexpr const char* kFocusStackStepKey = "ZUNOFocusStackStep";

    // The time-lapse panel's last settings, and the last job sent to a box
    // (its address, frames and interval), so that a job found running on that
    // box later has a known end.
    static constexpr const char* kTimeLapseSettingsKey = "ZUNOTimeLapseSettings";
    static constexpr const char* kTimeLapseLastJobKey = "ZUNOTimeLapseLastJob";

    // The bracketing panel's last property, step and shot count (menu texts).
    static constexpr const char* kBracketingSettingsKey = "ZUNOBracketingSettings";

    // The bulb panel's last minutes and seconds.
    static constexpr const char* kBulbMinutesKey = "ZUNOBulbMinutes";
    static constexpr const char* kBulbSecondsKey = "ZUNOBulbSeconds";

    // The folder a preset was last saved to or loaded from.
    static constexpr const char* kPresetFolderKey = "ZUNOPresetFolder";
};

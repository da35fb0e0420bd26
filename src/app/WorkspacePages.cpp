#include "WorkspacePages.h"

#include "CaptureWorkspacePage.h"

#if defined(ZUNO_HAVE_SCREENS) && __has_include("SettingsViewController.h")
#include "SettingsViewController.h"
#define ZUNO_HAVE_SETTINGS_VIEW 1
#endif

bool WorkspacePages::isAvailable(int segment) {
    switch (segment) {
    case Capture:
        return true;
#ifdef ZUNO_HAVE_SETTINGS_VIEW
    case Preferences:
        return true;
#endif
    default:
        return false;
    }
}

QWidget* WorkspacePages::create(int segment, QWidget* parent) {
    switch (segment) {
    case Capture:
        return new CaptureWorkspacePage(parent);
#ifdef ZUNO_HAVE_SETTINGS_VIEW
    case Preferences:
        return new SettingsViewController(parent);
#endif
    default:
        return nullptr;
    }
}

#include "app/WorkspacePages.h"

#include "app/CaptureWorkspacePage.h"

#include "screens/box/SettingsViewController.h"

bool WorkspacePages::isAvailable(int segment) {
    switch (segment) {
    case Capture:
        return true;
    case Preferences:
        return true;
    default:
        return false;
    }
}

QWidget* WorkspacePages::create(int segment, QWidget* parent) {
    switch (segment) {
    case Capture:
        return new CaptureWorkspacePage(parent);
    case Preferences:
        return new SettingsViewController(parent);
    default:
        return nullptr;
    }
}

#include "app/WorkspacePages.h"

#include "app/CaptureWorkspacePage.h"

#include "screens/album/AlbumViewController.h"
#include "screens/box/SettingsViewController.h"
#include "screens/capture/CaptureViewController.h"

bool WorkspacePages::isAvailable(int segment) {
    switch (segment) {
    case Capture:
        return true;
    case Album:
        return true;
    case Preferences:
        return true;
    default:
        return false;
    }
}

QWidget* WorkspacePages::create(int segment, QWidget* parent) {
    switch (segment) {
    case Capture: {
        // The window's one workspace shows over the page while a camera is
        // usable; the page's connection hints show otherwise.
        auto* page = new CaptureWorkspacePage(parent);
        CaptureViewController::showIn(page);
        return page;
    }
    case Album:
        return new AlbumViewController(parent);
    case Preferences:
        return new SettingsViewController(parent);
    default:
        return nullptr;
    }
}

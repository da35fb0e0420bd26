#pragma once

#include "base/RunToken.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class BurstNumber;
class ElidedLabel;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;

// The preferences panel: every user setting as a switch or a pop-up, each
// change written to the preferences at once, plus clearing the caches,
// choosing and opening the download folder, and the connection-dependent
// network and firmware controls. The preferences are read once, when the
// panel is built.
class SettingsViewController : public QWidget {
    Q_OBJECT
public:
    explicit SettingsViewController(QWidget* parent = nullptr);

    // The cache size has been measured (or the caches cleared).
    bool isCacheSizeKnown() const { return m_cacheSizeKnown; }
    // The burst row is shown (Nikon cameras only).
    bool hasBurstRow() const;

    // The pending clear-cache question and folder chooser, while open.
    QMessageBox* cleanCacheAlert() const { return m_cleanAlert; }
    QFileDialog* downloadFolderChooser() const { return m_folderChooser; }
    // The warning that the download folder could not be shown, while open.
    QMessageBox* folderNotShownAlert() const { return m_folderNotShownAlert; }

Q_SIGNALS:
    void networkRequested();
    void firmwareUpdateRequested();
    void cacheSizeChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildGeneralColumn(QGridLayout* general);
    void buildLiveColumn(QGridLayout* live);
    void connectActions();
    // Side by side when the page is wide enough for both, else one above the
    // other.
    void arrangeColumns();
    void fillPopup(QComboBox* popup, const QStringList& titleKeys);
    void loadInitialStates();
    void measureCache();
    void refreshConnectionControls();

    // Actions.
    void thumbAction(bool on);
    void focusPeakingAction(bool on);
    void gridAction(bool on);
    void histogramAction(bool on);
    void colorSpace(int index);
    void photoNumberButton(int index);
    void cleanButton();
    // Empties the capture and thumbnail caches (the folders on a worker).
    void clearCaches();
    void downloadPathAction();
    void buttonGoToDownloadFolderAction();

    // A caption in the first column and the control after it.
    QWidget* addRow(QGridLayout* grid, const char* captionKey, QWidget* control,
                    const QString& name);
    QCheckBox* addSwitch(QGridLayout* grid, const char* captionKey, const QString& name);
    QComboBox* addPopup(QGridLayout* grid, const char* captionKey, const QString& name);
    QLabel* addSection(QGridLayout* grid, const char* captionKey);
    // A caption that greys out whenever `follows` is disabled.
    static QLabel* addCaption(QGridLayout* grid, int row, const char* captionKey, QWidget* follows);

    QScrollArea* m_scroll = nullptr;
    QBoxLayout* m_columns = nullptr;
    QWidget* m_generalColumn = nullptr;
    QWidget* m_liveColumn = nullptr;
    QCheckBox* m_thumbSwitch = nullptr;
    QCheckBox* m_ignoreRawThumbSwitch = nullptr;
    QCheckBox* m_downloadSwitch = nullptr;
    QCheckBox* m_renameSwitch = nullptr;
    QCheckBox* m_focusSwitch = nullptr;
    QComboBox* m_sortButton = nullptr;
    QComboBox* m_focusAdjustButton = nullptr;
    QLabel* m_cacheLabel = nullptr;
    QPushButton* m_cleanButton = nullptr;
    QCheckBox* m_startupSwitch = nullptr;
    QCheckBox* m_liveSwitch = nullptr;
    QComboBox* m_frameRateButton = nullptr;
    QCheckBox* m_peakingSwitch = nullptr;
    QComboBox* m_peakingColorButton = nullptr;
    QComboBox* m_peakingLevelButton = nullptr;
    QCheckBox* m_gridSwitch = nullptr;
    QComboBox* m_gridColorButton = nullptr;
    QCheckBox* m_histogramSwitch = nullptr;
    QComboBox* m_colorSpaceButton = nullptr;
    QWidget* m_burstRow = nullptr;
    BurstNumber* m_burst = nullptr;
    QComboBox* m_photoNumberButton = nullptr;
    ElidedLabel* m_downloadText = nullptr;
    QPushButton* m_downloadPathButton = nullptr;
    QPushButton* m_openDownloadButton = nullptr;
    QPushButton* m_btnFirmwareUpdate = nullptr;
    QLabel* m_lblCurrentNetwork = nullptr;
    QPushButton* m_btnConnectNetwork = nullptr;

    // Deleted when closed, however they close.
    QPointer<QMessageBox> m_cleanAlert;
    QPointer<QFileDialog> m_folderChooser;
    QPointer<QMessageBox> m_folderNotShownAlert;
    bool m_cacheSizeKnown = false;
    // The latest cache measurement; clearing the caches ends it.
    RunToken m_cacheRun;
};

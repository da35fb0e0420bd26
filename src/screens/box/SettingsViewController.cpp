/*
 * Shows the stored settings as a scrolling page of two columns and writes a change back as soon as
 * the user makes it. Construction builds the controls, connects them, and only then loads the
 * stored values, so loading has to keep the switches' signals quiet. Pop-up items carry a number,
 * the tag, which is what gets stored and looked up again. Measuring and most of the clearing of
 * the cache run in the thread pool, and a run ticket decides whether a measured size may still be
 * shown. An event filter chooses between side-by-side and stacked columns and keeps the wheel from
 * changing pop-ups by accident.
 */
#include "screens/box/SettingsViewController.h"

#include "base/NotificationCenter.h"
#include "base/RunFlags.h"
#include "base/ThreadHop.h"
#include "base/ZUNODefaults.h"
#include "capture/BurstNumber.h"
#include "link/commands/SetCameraBurstNumberClient.h"
#include "link/table/CameraConfigModel.h"
#include "screens/box/ChoiceList.h"
#include "storage/ZUNOFileManager.h"
#include "widgets/ElidedLabel.h"
#include "widgets/SheetAlert.h"
#include "widgets/ZunoTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QThreadPool>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Highest burst count offered; the pop-up lists 1 to 50 with the count itself as the tag.
constexpr int kBurstMax = 50;
// A floor, not a fixed width: alignCaptions() raises it when a caption needs more room.
constexpr int kCaptionWidth = 150;
// Counted in the width that arrangeColumns() requires for two columns, and halved as the vertical
// gap when they are stacked.
constexpr int kColumnGap = 40;
// The download folder's room: a longer path loses its middle.
constexpr int kPathMinWidth = 200;
constexpr int kPathMaxWidth = 360;
// The left and right margins also enter the width test in arrangeColumns(), so changing them moves
// the point where the columns stack.
constexpr QMargins kPageMargins(24, 20, 24, 20);

// Looks the item up by its data, not its position: in the frame rate pop-up, 30 selects index 1. A
// value with no matching item leaves the selection as it was. The tag is wrapped as qint64, the
// type the items are filled with.
void selectTag(QComboBox* popup, qint64 tag) {
    const int index = popup->findData(QVariant::fromValue(tag));
    if (index >= 0)
        popup->setCurrentIndex(index);
}

// An index without an item, such as -1, gives an invalid QVariant and so 0, which is also a real
// tag in several pop-ups.
qint64 tagAt(const QComboBox* popup, int index) {
    return popup->itemData(index).toLongLong();
}

// One column of caption/control rows. Its width is fixed at what its rows ask
// for: never squeezed (the page scrolls instead) and never stretched away
// from the captions in a wide window.
QGridLayout* columnGrid(QWidget* column) {
    column->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* grid = new QGridLayout(column);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    grid->setColumnMinimumWidth(0, kCaptionWidth);
    return grid;
}

// One caption width for all the grids, so that the controls line up when the
// columns stack.
void alignCaptions(const QList<QGridLayout*>& grids) {
    // Starting at kCaptionWidth means the result never falls below it. With captions asking for
    // 120, 180 and 165, every grid gets 180; with 90 and 120, they all stay at 150.
    int widest = kCaptionWidth;
    for (QGridLayout* grid : grids) {
        for (int i = 0; i < grid->count(); ++i) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            QWidget* caption = grid->itemAt(i)->widget();
            // Section headings span three columns and would widen the caption column for nothing,
            // so only single-column items count. The burst row inside the live grid is skipped the
            // same way, and nested layouts have no widget at all.
            if (caption && column == 0 && columnSpan == 1)
                widest = qMax(widest, caption->sizeHint().width());
        }
    }
    for (QGridLayout* grid : grids)
        grid->setColumnMinimumWidth(0, widest);
}

// Keeps a caption's enabled state with its control's, however the control
// is switched.
class CaptionFollower : public QObject {
public:
    // The control is the parent, so the follower is deleted with it and callers need not keep a
    // pointer. The state is copied once here because the filter only sees later changes.
    CaptionFollower(QLabel* caption, QWidget* control)
        : QObject(control)
        , m_caption(caption) {
        control->installEventFilter(this);
        caption->setEnabled(control->isEnabled());
    }

    // EnabledChange arrives after the state has changed, so isEnabled() already gives the new
    // value. The filter is installed on the control alone, which is why the cast of the watched
    // object holds.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange && m_caption)
            m_caption->setEnabled(static_cast<QWidget*>(watched)->isEnabled());
        // False lets the control handle the event too; true would keep it from repainting in its
        // new state.
        return false;
    }

private:
    // The caption is not owned here and may be destroyed before the control, hence the guarded
    // pointer.
    QPointer<QLabel> m_caption;
};

} // namespace

// The order matters: the later steps write to widgets that buildControls() creates. The connection
// state is read once directly, since the notification only reports changes after this point.
SettingsViewController::SettingsViewController(QWidget* parent)
    : QWidget(parent)
    , m_burst(new BurstNumber(this)) {
    setObjectName(QStringLiteral("SettingsViewController"));
    buildControls();
    loadInitialStates();
    measureCache();
    refreshConnectionControls();
    // Queued: the notification may be posted from any thread.
    connect(NotificationCenter::sharedInstance(),
            &NotificationCenter::NotificationConnectStateChanged, this,
            &SettingsViewController::refreshConnectionControls, Qt::QueuedConnection);
}

// Takes the first free row as a 10-pixel spacer and puts the heading one row below it. With rows 0
// to 8 in use, row 9 becomes the gap and row 10 the heading.
QLabel* SettingsViewController::addSection(QGridLayout* grid, const char* captionKey) {
    auto* label = new QLabel(ZunoTexts::localized(captionKey));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    const int row = grid->rowCount();
    if (row > 0)
        grid->setRowMinimumHeight(row, 10);
    grid->addWidget(label, row + 1, 0, 1, 3);
    return label;
}

// The caller passes the row because it places the control on that same row itself. The follower
// needs no owner here, as it makes itself a child of the control.
QLabel* SettingsViewController::addCaption(QGridLayout* grid, int row, const char* captionKey,
                                           QWidget* follows) {
    auto* caption = new QLabel(ZunoTexts::localized(captionKey));
    caption->setBuddy(follows);
    new CaptionFollower(caption, follows);
    grid->addWidget(caption, row, 0);
    return caption;
}

QWidget* SettingsViewController::addRow(QGridLayout* grid, const char* captionKey, QWidget* control,
                                        const QString& name) {
    // Read before the caption is added: that grows the grid, and a second rowCount() would put the
    // control one row below its caption.
    const int row = grid->rowCount();
    control->setObjectName(name);
    addCaption(grid, row, captionKey, control);
    grid->addWidget(control, row, 1, 1, 2, Qt::AlignLeft);
    return control;
}

QCheckBox* SettingsViewController::addSwitch(QGridLayout* grid, const char* captionKey,
                                             const QString& name) {
    // addRow() returns the very control it was given, so the cast back to QCheckBox holds.
    return static_cast<QCheckBox*>(addRow(grid, captionKey, new QCheckBox, name));
}

QComboBox* SettingsViewController::addPopup(QGridLayout* grid, const char* captionKey,
                                            const QString& name) {
    auto* popup = new QComboBox;
    popup->setMinimumWidth(150);
    // The wheel scrolls the page; only a pop-up chosen on purpose takes it
    // (see eventFilter). The burst count would otherwise reach the camera.
    popup->setFocusPolicy(Qt::StrongFocus);
    popup->installEventFilter(this);
    return static_cast<QComboBox*>(addRow(grid, captionKey, popup, name));
}

// The tag is the position in the list, and the tag is what gets stored. Reordering the titles, or
// inserting one before the end, would therefore change the meaning of values already saved.
void SettingsViewController::fillPopup(QComboBox* popup, const QStringList& titleKeys) {
    for (int tag = 0; tag < titleKeys.size(); ++tag)
        popup->addItem(ZunoTexts::localized(titleKeys[tag]), QVariant::fromValue(qint64(tag)));
}

// Both columns must be built before alignCaptions() measures them, and the burst row exists only
// after buildLiveColumn(). m_scroll is set before any pop-up is created, because eventFilter()
// uses it for the events of pop-ups as well.
void SettingsViewController::buildControls() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("settingsScrollArea"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Makes the page follow the viewport's width, while the fixed-size columns keep theirs and
    // cause scrolling when there is too little room.
    m_scroll->setWidgetResizable(true);
    outer->addWidget(m_scroll);

    // The scroll area fills its widget with the window colour: the dark
    // background stays.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("settingsPage"));
    // Only the starting direction; arrangeColumns() changes it once the viewport's width is known.
    m_columns = new QBoxLayout(QBoxLayout::LeftToRight, page);
    m_columns->setContentsMargins(kPageMargins);
    m_columns->setSpacing(kColumnGap);
    m_generalColumn = new QWidget;
    m_generalColumn->setObjectName(QStringLiteral("generalColumn"));
    QGridLayout* general = columnGrid(m_generalColumn);
    buildGeneralColumn(general);
    m_liveColumn = new QWidget;
    m_liveColumn->setObjectName(QStringLiteral("liveColumn"));
    QGridLayout* live = columnGrid(m_liveColumn);
    buildLiveColumn(live);
    // The burst row has a grid of its own that the live grid's caption width does not reach, so it
    // is passed separately.
    alignCaptions({general, live, static_cast<QGridLayout*>(m_burstRow->layout())});
    m_columns->addWidget(m_generalColumn, 0, Qt::AlignLeft | Qt::AlignTop);
    m_columns->addWidget(m_liveColumn, 0, Qt::AlignLeft | Qt::AlignTop);
    // Takes up the leftover space, so that the columns stay together at the left, or at the top
    // when stacked.
    m_columns->addStretch(1);
    m_scroll->setWidget(page);
    // Arranged anew when the page is resized or a text changes its columns.
    m_scroll->viewport()->installEventFilter(this);
    page->installEventFilter(this);

    // Comes last because it needs every control to exist. From here on, a switch set by code emits
    // toggled and would write to the settings, which is why loadInitialStates() blocks the
    // switches.
    connectActions();
}

// Rows use three grid columns: caption, value or control, and button. Plain controls span the last
// two, while rows with both a text and a button put one in each.
void SettingsViewController::buildGeneralColumn(QGridLayout* general) {
    addSection(general, "GENERAL");
    m_thumbSwitch = addSwitch(general, "Auto Thumbnails", QStringLiteral("thumbSwitch"));
    m_ignoreRawThumbSwitch =
        addSwitch(general, "Ignore RAW Thumbnails", QStringLiteral("ignoreRawThumbSwitch"));
    m_downloadSwitch = addSwitch(general, "Auto Download", QStringLiteral("downloadSwitch"));
    m_renameSwitch = addSwitch(general, "Auto Rename", QStringLiteral("renameSwitch"));
    m_focusSwitch = addSwitch(general, "Auto Focus", QStringLiteral("focusSwitch"));
    m_sortButton = addPopup(general, "Photo Sort", QStringLiteral("sortButton"));
    // The tags go to ZUNODefaults::setDescend() as they are, so 0 has to stay ascending and 1
    // descending.
    m_sortButton->addItem(ZunoTexts::localized("Ascend"), QVariant::fromValue(qint64(0)));
    m_sortButton->addItem(ZunoTexts::localized("Descend"), QVariant::fromValue(qint64(1)));
    m_focusAdjustButton = addPopup(general, "Focus Adjust", QStringLiteral("focusAdjustButton"));
    fillPopup(m_focusAdjustButton, ChoiceList::entries(QStringLiteral("FocusStepSize")));

    int row = general->rowCount();
    m_cacheLabel = new QLabel;
    m_cacheLabel->setObjectName(QStringLiteral("cacheLabel"));
    // The label is empty until measureCache() reports, so this keeps room for the size from the
    // start.
    m_cacheLabel->setMinimumWidth(70);
    m_cleanButton = new QPushButton(ZunoTexts::localized("Clear Cache"));
    m_cleanButton->setObjectName(QStringLiteral("cleanButton"));
    addCaption(general, row, "Clear Cache", m_cleanButton);
    general->addWidget(m_cacheLabel, row, 1);
    general->addWidget(m_cleanButton, row, 2, Qt::AlignLeft);

    row = general->rowCount();
    general->addWidget(new QLabel(ZunoTexts::localized("DownLoad Path")), row, 0);
    // Elided, not wrapped: a path rarely has spaces to wrap at, and a
    // wrapping label would make the column's height depend on a width it does
    // not get.
    m_downloadText = new ElidedLabel;
    m_downloadText->setObjectName(QStringLiteral("downloadText"));
    m_downloadText->setMinimumWidth(kPathMinWidth);
    m_downloadText->setMaximumWidth(kPathMaxWidth);
    general->addWidget(m_downloadText, row, 1, 1, 2);
    row = general->rowCount();
    auto* folderButtons = new QHBoxLayout;
    folderButtons->setSpacing(8);
    m_downloadPathButton = new QPushButton(ZunoTexts::localized("Choose Folder"));
    m_downloadPathButton->setObjectName(QStringLiteral("downloadPathButton"));
    m_openDownloadButton = new QPushButton(ZunoTexts::localized("Show in File Browser"));
    m_openDownloadButton->setObjectName(QStringLiteral("openDownloadButton"));
    folderButtons->addWidget(m_downloadPathButton);
    folderButtons->addWidget(m_openDownloadButton);
    folderButtons->addStretch(1);
    general->addLayout(folderButtons, row, 1, 1, 2);

    row = general->rowCount();
    general->setRowMinimumHeight(row, 10);
    row += 1;
    m_btnFirmwareUpdate = new QPushButton(ZunoTexts::localized("Update"));
    m_btnFirmwareUpdate->setObjectName(QStringLiteral("btnFirmwareUpdate"));
    addCaption(general, row, "Firmware Update", m_btnFirmwareUpdate);
    // Placed in the third column although the second stays empty, to line up with the Clear Cache
    // and Connect buttons.
    general->addWidget(m_btnFirmwareUpdate, row, 2, Qt::AlignLeft);
    row = general->rowCount();
    m_lblCurrentNetwork = new QLabel;
    m_lblCurrentNetwork->setObjectName(QStringLiteral("lblCurrentNetwork"));
    m_btnConnectNetwork = new QPushButton(ZunoTexts::localized("Connect"));
    m_btnConnectNetwork->setObjectName(QStringLiteral("btnConnectNetwork"));
    addCaption(general, row, "To Router", m_btnConnectNetwork);
    general->addWidget(m_lblCurrentNetwork, row, 1);
    general->addWidget(m_btnConnectNetwork, row, 2, Qt::AlignLeft);
}

void SettingsViewController::buildLiveColumn(QGridLayout* live) {
    addSection(live, "LIVEVIEW");
    m_startupSwitch = addSwitch(live, "Liveview at startup", QStringLiteral("startupSwitch"));
    m_liveSwitch = addSwitch(live, "Keep liveview", QStringLiteral("liveSwitch"));
    m_frameRateButton = addPopup(live, "Live View Frame Rate", QStringLiteral("frameRateButton"));
    // Here the tags are the rates themselves, not positions as in fillPopup(), with 0 for no fixed
    // rate. An item can be added anywhere without disturbing stored values.
    for (const qint64 rate : {15, 30, 60})
        m_frameRateButton->addItem(
            ZunoTexts::localized(QStringLiteral("Frames Per Second"), {QString::number(rate)}),
            QVariant::fromValue(rate));
    m_frameRateButton->addItem(ZunoTexts::localized("As Fast As The Box Sends"),
                               QVariant::fromValue(qint64(0)));
    addSection(live, "Focus Peaking");
    m_peakingSwitch = addSwitch(live, "Focus Peaking", QStringLiteral("peakingSwitch"));
    m_peakingColorButton = addPopup(live, "PEAKING COLOR", QStringLiteral("peakingColorButton"));
    fillPopup(m_peakingColorButton, ChoiceList::entries(QStringLiteral("FocusPeaking"), 0));
    m_peakingLevelButton = addPopup(live, "PEAKING LEVEL", QStringLiteral("peakingLevelButton"));
    fillPopup(m_peakingLevelButton, ChoiceList::entries(QStringLiteral("FocusPeaking"), 1));
    addSection(live, "Grid");
    m_gridSwitch = addSwitch(live, "Grid", QStringLiteral("gridSwitch"));
    m_gridColorButton = addPopup(live, "GRID COLOR", QStringLiteral("gridColorButton"));
    fillPopup(m_gridColorButton, ChoiceList::entries(QStringLiteral("GridColor"), 1));
    addSection(live, "Histogram");
    m_histogramSwitch = addSwitch(live, "Histogram", QStringLiteral("histogramSwitch"));
    m_colorSpaceButton = addPopup(live, "COLOR SPACE", QStringLiteral("colorSpaceButton"));
    fillPopup(m_colorSpaceButton, ChoiceList::entries(QStringLiteral("Histogram"), 1));

    // The burst count, a row of its own so that it can be left out.
    m_burstRow = new QWidget;
    m_burstRow->setObjectName(QStringLiteral("burstRow"));
    auto* burst = new QGridLayout(m_burstRow);
    burst->setContentsMargins(0, 0, 0, 0);
    burst->setHorizontalSpacing(16);
    burst->setColumnMinimumWidth(0, kCaptionWidth);
    addSection(burst, "Burst Settings");
    // Left empty here; loadInitialStates() fills it only for a camera that gets the burst row.
    m_photoNumberButton = addPopup(burst, "Number", QStringLiteral("photoNumberButton"));
    // Added as one widget across all three columns, so hiding it removes the heading, caption and
    // pop-up together.
    live->addWidget(m_burstRow, live->rowCount(), 0, 1, 3);
}

// Compares the viewport's width with what both columns ask for. With columns of 400 and 380, that
// is 24 + 400 + 40 + 380 + 24 = 868: at 868 they stand side by side, at 867 they stack. Size hints
// are used because they do not depend on the present arrangement.
void SettingsViewController::arrangeColumns() {
    const int sideBySide = kPageMargins.left() + m_generalColumn->sizeHint().width() + kColumnGap +
                           m_liveColumn->sizeHint().width() + kPageMargins.right();
    const auto direction = m_scroll->viewport()->width() >= sideBySide ? QBoxLayout::LeftToRight
                                                                       : QBoxLayout::TopToBottom;
    // Changing the direction makes the page ask for a new layout, which leads back here through
    // eventFilter(). This return ends that round.
    if (m_columns->direction() == direction)
        return;
    m_columns->setDirection(direction);
    m_columns->setSpacing(direction == QBoxLayout::LeftToRight ? kColumnGap : kColumnGap / 2);
}

// Serves two kinds of watched object: pop-ups, for the wheel, and the viewport and page, for the
// column arrangement. Filters on the latter two are installed only after both columns exist, as
// arrangeColumns() needs them.
bool SettingsViewController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        const auto* popup = qobject_cast<QComboBox*>(watched);
        if (popup && !popup->hasFocus()) {
            // Ignored, it goes on to the parents and so to the scroll area.
            event->ignore();
            return true;
        }
    }
    // The viewport's resize changes the room available; the page's layout request signals that the
    // columns may now ask for a different width.
    if ((watched == m_scroll->viewport() && event->type() == QEvent::Resize) ||
        (watched == m_scroll->widget() && event->type() == QEvent::LayoutRequest))
        arrangeColumns();
    return QWidget::eventFilter(watched, event);
}

// Switches use toggled, which also fires when code changes them. Pop-ups use activated, which
// fires only on a choice by the user, so selectTag() never writes a setting.
void SettingsViewController::connectActions() {
    // Switches write their state at once.
    const auto writes = [this](QCheckBox* control, bool (*setter)(const QVariant&)) {
        connect(control, &QCheckBox::toggled, this, [setter](bool on) { setter(on); });
    };
    // Has a slot of its own, like peaking, grid and histogram below, because other controls depend
    // on its state.
    connect(m_thumbSwitch, &QCheckBox::toggled, this, &SettingsViewController::thumbAction);
    writes(m_ignoreRawThumbSwitch, &ZUNODefaults::setIgnoreRawThumbnails);
    writes(m_downloadSwitch, &ZUNODefaults::setAutoDownload);
    writes(m_renameSwitch, &ZUNODefaults::setAutoRename);
    writes(m_focusSwitch, &ZUNODefaults::setAFMode);
    writes(m_startupSwitch, &ZUNODefaults::setLiveviewAtStartup);
    writes(m_liveSwitch, &ZUNODefaults::setKeepLiveview);
    connect(m_peakingSwitch, &QCheckBox::toggled, this,
            &SettingsViewController::focusPeakingAction);
    connect(m_gridSwitch, &QCheckBox::toggled, this, &SettingsViewController::gridAction);
    connect(m_histogramSwitch, &QCheckBox::toggled, this, &SettingsViewController::histogramAction);

    // Pop-ups write the chosen item's tag.
    const auto writesTag = [this](QComboBox* popup, bool (*setter)(const QVariant&)) {
        connect(popup, &QComboBox::activated, this,
                [popup, setter](int index) { setter(tagAt(popup, index)); });
    };
    writesTag(m_sortButton, &ZUNODefaults::setDescend);
    writesTag(m_focusAdjustButton, &ZUNODefaults::setFocusStepSize);
    writesTag(m_peakingColorButton, &ZUNODefaults::setPeakingColor);
    writesTag(m_peakingLevelButton, &ZUNODefaults::setPeakingLevel);
    writesTag(m_gridColorButton, &ZUNODefaults::setGridColor);
    writesTag(m_frameRateButton, &ZUNODefaults::setLiveViewFrameRate);
    // Not a plain writesTag(), since a change of colour space must also be announced.
    connect(m_colorSpaceButton, &QComboBox::activated, this, &SettingsViewController::colorSpace);
    connect(m_photoNumberButton, &QComboBox::activated, this,
            &SettingsViewController::photoNumberButton);

    connect(m_cleanButton, &QPushButton::clicked, this, &SettingsViewController::cleanButton);
    connect(m_downloadPathButton, &QPushButton::clicked, this,
            &SettingsViewController::downloadPathAction);
    connect(m_openDownloadButton, &QPushButton::clicked, this,
            &SettingsViewController::buttonGoToDownloadFolderAction);
    connect(m_btnFirmwareUpdate, &QPushButton::clicked, this,
            &SettingsViewController::firmwareUpdateRequested);
    connect(m_btnConnectNetwork, &QPushButton::clicked, this,
            &SettingsViewController::networkRequested);
}

void SettingsViewController::loadInitialStates() {
    // Built before the actions could write anything: no signal is wanted.
    const QSignalBlocker blockers[] = {
        QSignalBlocker(m_thumbSwitch),    QSignalBlocker(m_ignoreRawThumbSwitch),
        QSignalBlocker(m_downloadSwitch), QSignalBlocker(m_renameSwitch),
        QSignalBlocker(m_focusSwitch),    QSignalBlocker(m_startupSwitch),
        QSignalBlocker(m_liveSwitch),     QSignalBlocker(m_peakingSwitch),
        QSignalBlocker(m_gridSwitch),     QSignalBlocker(m_histogramSwitch),
    };
    // The blockers work by staying alive until the function returns; their values are never read.
    Q_UNUSED(blockers);

    // The getters' own defaults, so that the panel shows what the rest of
    // the application does (thumbnails and skipping raw files are on when
    // nothing is stored).
    const bool thumbnails = ZUNODefaults::autoThumbnails();
    m_thumbSwitch->setChecked(thumbnails);
    m_ignoreRawThumbSwitch->setChecked(ZUNODefaults::ignoreRawThumbnails());
    // Shown on only when thumbnails are on as well. With thumbnails off and download stored as on,
    // the switch appears off and disabled, and the stored value stays on.
    m_downloadSwitch->setChecked(thumbnails && ZUNODefaults::autoDownload());
    m_downloadSwitch->setEnabled(thumbnails);
    m_renameSwitch->setChecked(ZUNODefaults::autoRename());
    m_focusSwitch->setChecked(ZUNODefaults::afMode());
    // The pop-ups need no blocker because their slots listen to activated. A stored value that
    // matches no item leaves the first one selected.
    selectTag(m_sortButton, ZUNODefaults::descend());
    selectTag(m_focusAdjustButton, ZUNODefaults::focusStepSize());
    m_startupSwitch->setChecked(ZUNODefaults::liveviewAtStartup());
    m_liveSwitch->setChecked(ZUNODefaults::keepLiveview());
    selectTag(m_frameRateButton, ZUNODefaults::liveViewFrameRate());

    const bool peaking = ZUNODefaults::focusPeaking();
    m_peakingSwitch->setChecked(peaking);
    selectTag(m_peakingColorButton, ZUNODefaults::peakingColor());
    selectTag(m_peakingLevelButton, ZUNODefaults::peakingLevel());
    // Disabling a pop-up also greys its caption, through CaptionFollower.
    m_peakingColorButton->setEnabled(peaking);
    m_peakingLevelButton->setEnabled(peaking);
    const bool grid = ZUNODefaults::grid();
    m_gridSwitch->setChecked(grid);
    selectTag(m_gridColorButton, ZUNODefaults::gridColor());
    m_gridColorButton->setEnabled(grid);
    const bool histogram = ZUNODefaults::histogram();
    m_histogramSwitch->setChecked(histogram);
    selectTag(m_colorSpaceButton, ZUNODefaults::colorSpace());
    m_colorSpaceButton->setEnabled(histogram);

    // Asked only here, so the burst row is settled when the panel is created.
    if (CameraConfigModel::isNikon()) {
        for (qint64 count = 1; count <= kBurstMax; ++count)
            m_photoNumberButton->addItem(QString::number(count), QVariant::fromValue(count));
        // With nothing stored, the client's default count is selected. A count outside 1 to 50 has
        // no item and leaves 1 showing.
        selectTag(m_photoNumberButton, ZUNODefaults::burstNumber().value_or(
                                           SetCameraBurstNumberClient::kDefaultBurstCount));
    } else {
        m_burstRow->hide();
    }

    m_downloadText->setText(ZUNOFileManager::sharedInstance().dirImageDownload());
}

bool SettingsViewController::hasBurstRow() const {
    // isHidden() reflects the explicit hide() in loadInitialStates(). isVisible() would also be
    // false whenever the panel itself is not on screen.
    return !m_burstRow->isHidden();
}

void SettingsViewController::measureCache() {
    // The ticket is taken before the work is queued, so a clearing that happens at any time during
    // the walk makes this run outdated.
    const RunToken::Ticket run = m_cacheRun.begin();
    // Walking the cache folders may take a while: not on the GUI thread. The
    // size comes back through the hop, because widgets are touched on the GUI
    // thread only, and it is dropped there if the panel has gone meanwhile.
    const ThreadHop toPanel = ThreadHop::toGuiThread(this);
    // The worker only hands the panel pointer on and must not use it: the panel may be destroyed
    // while the folders are being walked.
    QThreadPool::globalInstance()->start([toPanel, run, this] {
        const QString size = ZUNOFileManager::sharedInstance().cacheValue();
        toPanel.post([this, run, size] {
            // The check and the label update run on the GUI thread, as clearCaches() does, so no
            // clearing can slip in between them.
            if (!run.isCurrent())
                return; // cleared meanwhile
            m_cacheLabel->setText(size + u'M');
            m_cacheSizeKnown = true;
            Q_EMIT cacheSizeChanged(m_cacheLabel->text());
        });
    });
}

// Reads the present status instead of taking it from the notification, so late or repeated
// notifications still end in the right state. Without a connection, the router name is emptied and
// both buttons are disabled.
void SettingsViewController::refreshConnectionControls() {
    const bool connected = RunFlags::sharedInstance().currConnStatus() != 0;
    m_lblCurrentNetwork->setText(connected ? ZUNODefaults::currentRouter() : QString());
    m_btnConnectNetwork->setEnabled(connected);
    m_btnFirmwareUpdate->setEnabled(connected);
}

void SettingsViewController::thumbAction(bool on) {
    ZUNODefaults::setAutoThumbnails(on);
    // Downloads need thumbnails; without them the switch shows off and stays
    // put, with the stored choice kept for when thumbnails come back.
    const QSignalBlocker blocker(m_downloadSwitch);
    // Without the blocker, unchecking the switch here would emit toggled and store false through
    // setAutoDownload(), losing the choice that is to be restored.
    m_downloadSwitch->setChecked(on && ZUNODefaults::autoDownload());
    m_downloadSwitch->setEnabled(on);
}

void SettingsViewController::focusPeakingAction(bool on) {
    ZUNODefaults::setFocusPeaking(on);
    // Done when peaking is switched on as well as off, so a chosen level does not survive either.
    // The colour is left alone.
    ZUNODefaults::setPeakingLevel(QVariant());
    {
        // Show the level now in force, not the one just forgotten.
        const QSignalBlocker quiet(m_peakingLevelButton);
        selectTag(m_peakingLevelButton, ZUNODefaults::peakingLevel());
    }
    m_peakingColorButton->setEnabled(on);
    m_peakingLevelButton->setEnabled(on);
}

void SettingsViewController::gridAction(bool on) {
    ZUNODefaults::setGrid(on);
    m_gridColorButton->setEnabled(on);
}

void SettingsViewController::histogramAction(bool on) {
    ZUNODefaults::setHistogram(on);
    m_colorSpaceButton->setEnabled(on);
    // Selecting by code does not emit activated, so colorSpace() is not run and this line sends no
    // histogram notification.
    selectTag(m_colorSpaceButton, ZUNODefaults::colorSpace());
}

void SettingsViewController::colorSpace(int index) {
    // Stored before the notification goes out, so that a receiver reading the setting in response
    // finds the new value.
    ZUNODefaults::setColorSpace(tagAt(m_colorSpaceButton, index));
    Q_EMIT NotificationCenter::sharedInstance()->ZUNOCameraHistogramDidChangeNotification();
}

void SettingsViewController::photoNumberButton(int index) {
    const qint64 count = tagAt(m_photoNumberButton, index);
    // Goes through BurstNumber, not straight to a ZUNODefaults setter like the other pop-ups,
    // because the count also concerns the camera.
    m_burst->write(count);
}

// The alert opens without blocking, and the answer arrives later in the callback. Until then
// m_cleanAlert is set, and further presses do nothing.
void SettingsViewController::cleanButton() {
    if (m_cleanAlert)
        return;
    // Deleting is never what Return or Escape does.
    m_cleanAlert = SheetAlert::openDestructive(
        this, this, QString(), ZunoTexts::localized("True Delete"), QString(),
        ZunoTexts::localized("Clear Cache"), ZunoTexts::localized("Cancel"), [this](bool clear) {
            // Reset for either answer, so that the button can open the alert again after a cancel
            // too.
            m_cleanAlert = nullptr;
            if (clear)
                clearCaches();
        });
    m_cleanAlert->setObjectName(QStringLiteral("cleanCacheAlert"));
}

// The label shows zero at once instead of waiting for a new measurement. cleanCaptureCache() runs
// here on the calling thread, while cleanCache() goes to the pool with a lambda that captures
// nothing, so it can outlast the panel.
void SettingsViewController::clearCaches() {
    m_cacheRun.cancel(); // a measurement still under way must not win
    m_cacheLabel->setText(QStringLiteral("0.00M"));
    m_cacheSizeKnown = true;
    Q_EMIT cacheSizeChanged(m_cacheLabel->text());
    ZUNOFileManager::sharedInstance().cleanCaptureCache();
    QThreadPool::globalInstance()->start([] { ZUNOFileManager::sharedInstance().cleanCache(); });
}

void SettingsViewController::downloadPathAction() {
    if (m_folderChooser)
        return;
    m_folderChooser = new QFileDialog(this);
    m_folderChooser->setObjectName(QStringLiteral("downloadFolderChooser"));
    m_folderChooser->setWindowTitle(ZunoTexts::localized("Choose Download Folder"));
    m_folderChooser->setFileMode(QFileDialog::Directory);
    m_folderChooser->setOption(QFileDialog::ShowDirsOnly);
    m_folderChooser->setDirectory(m_downloadText->text());
    // The dialog deletes itself when closed, whether a folder was chosen or not. Nothing in this
    // method resets m_folderChooser, so the check at the top depends on it becoming null by
    // itself.
    m_folderChooser->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_folderChooser, &QFileDialog::fileSelected, this, [this](const QString& path) {
        if (path.isEmpty())
            return;
        // The new position is stored before the file manager's directory is reset. The label then
        // takes what the manager reports, not the chosen path, so it agrees with the folder in
        // use.
        ZUNODefaults::setImageDownloadPosition(path);
        auto& files = ZUNOFileManager::sharedInstance();
        files.setDirImageDownload(std::nullopt);
        m_downloadText->setText(files.dirImageDownload());
    });
    m_folderChooser->open();
}

void SettingsViewController::buttonGoToDownloadFolderAction() {
    const QString folder = ZUNOFileManager::sharedInstance().dirImageDownload();
    // The folder is tried on each press, even while the alert is open; only a second alert is held
    // back. fromLocalFile() is needed because a plain path has no scheme and may contain
    // characters such as # that a URL treats specially.
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(folder)) || m_folderNotShownAlert)
        return;
    // No file browser could be started: without a word the button would
    // seem to do nothing.
    m_folderNotShownAlert = SheetAlert::open(
        this, this, QString(), ZunoTexts::localized(QStringLiteral("Open Folder Failed"), {folder}),
        QString(), ZunoTexts::localized("Confirm"), QString(), {});
    m_folderNotShownAlert->setObjectName(QStringLiteral("folderNotShownAlert"));
}

/*
 * Runs a strip of tool buttons that slides in and out, and reports each press through buttonTag.
 * Buttons are found by the tag stored on them, and the preferences decide how they look. Mirror,
 * grids, histogram, peaking, clipping and readout only change their look and report the new state,
 * while rotate and the exposure aids write their preference before they report. Keys, buttons and
 * menu choices for the aids meet in adjustAid(), which changes a setting, redraws the aids and
 * then reports. The live tools and the picture tools are shown and hidden as two separate groups.
 */
#include "screens/capture/ToolDrawerView.h"

#include "capture/ClickRule.h"

#include "base/ZUNODefaults.h"
#include "screens/capture/FalseColourLegendView.h"
#include "widgets/LayerView.h"
#include "widgets/ZunoIcons.h"
#include "widgets/ZunoTexts.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>

namespace {
constexpr int kButtonSize = 38;
constexpr int kIconSize = 26;

// Unlike ShutterBar::setPicture() this takes a plain literal, so the tables and calls below can
// name pictures without wrapping them.
void setPicture(QPushButton* button, const char* name) {
    button->setIcon(ZunoIcons::icon(QLatin1String(name)));
    button->setProperty("imageName", QLatin1String(name));
}

// What sets one exposure aid apart: its tag, object name, tip and the pictures for off and on. The
// constructor and refreshAids() both go through this table, so an aid added here also needs its
// case in aidSetting(), which otherwise gives the zebras' setting.
struct AidLook {
    ToolDrawerView::Tag tag;
    const char* objectName;
    const char* tipKey;
    const char* normal;
    const char* selected;
};
// The order here is the order of the buttons, between clipping and readout.
constexpr AidLook kAids[] = {
    {ToolDrawerView::Zebras, "zebrasButton", "Tool Zebras", "ico_zebras_normal",
     "ico_zebras_selected"},
    {ToolDrawerView::FalseColour, "falseColourButton", "Tool False Colour",
     "ico_falsecolour_normal", "ico_falsecolour_selected"},
    {ToolDrawerView::Waveform, "waveformButton", "Tool Waveform", "ico_waveform_normal",
     "ico_waveform_selected"},
    {ToolDrawerView::Overlay, "overlayButton", "Tool Overlay", "ico_overlay_normal",
     "ico_overlay_selected"},
};

// Levels stored out of range (an edited file) are brought back in.
qint64 percentStep(qint64 value, int step, int low, int high) {
    // The sum is clamped, not the stored value: with limits 10 and 100 and a step of, say, 5, 98
    // gives 100 and a stored 400 gives 100 too.
    return std::clamp<qint64>(value + step, low, high);
}
} // namespace

const QList<ToolDrawerView::AidKey>& ToolDrawerView::aidKeys() {
    using A = AidAction;
    // Built at the first call and shared from then on. The constructor makes both the shortcuts
    // and the key lists in the tips from it, so the two cannot differ; an aid's tip lists its keys
    // in this order.
    static const QList<AidKey> keys = {
        {QKeySequence(Qt::Key_Z), Zebras, A::Toggle},
        {QKeySequence(Qt::SHIFT | Qt::Key_Z), Zebras, A::ZebraShadows},
        {QKeySequence(Qt::ALT | Qt::Key_Up), Zebras, A::ZebraLevelUp},
        {QKeySequence(Qt::ALT | Qt::Key_Down), Zebras, A::ZebraLevelDown},
        {QKeySequence(Qt::Key_F), FalseColour, A::Toggle},
        {QKeySequence(Qt::Key_W), Waveform, A::Toggle},
        {QKeySequence(Qt::SHIFT | Qt::Key_W), Waveform, A::Parade},
        {QKeySequence(Qt::Key_O), Overlay, A::Toggle},
        {QKeySequence(Qt::SHIFT | Qt::Key_O), Overlay, A::Difference},
        {QKeySequence(Qt::Key_BracketRight), Overlay, A::OpacityUp},
        {QKeySequence(Qt::Key_BracketLeft), Overlay, A::OpacityDown},
    };
    return keys;
}

// The animation and the direction button take m_back in their initialisers, so m_back has to be
// declared before them in the class: members are initialised in the order of declaration, not in
// the order written here.
ToolDrawerView::ToolDrawerView(QWidget* parent)
    : QWidget(parent)
    , m_back(new LayerView(QColor(0, 0, 0, 128), this))
    , m_slide(new QPropertyAnimation(m_back, "pos", this))
    , m_direction(new QPushButton(m_back))
    // In the live-view area, which places it along its bottom edge; in the
    // drawer only when the drawer stands alone.
    , m_legend(new FalseColourLegendView(parent ? parent : this)) {
    setObjectName(QStringLiteral("toolDraw"));
    setFixedSize(kStripWidth + 15, kRowHeight);
    m_back->setObjectName(QStringLiteral("backView"));
    // Centred in height. The fixed size has to be set first, because height() is read from it.
    m_back->setGeometry(kClosedX, (height() - kStripHeight) / 2, kStripWidth, kStripHeight);
    m_legend->hide();
    m_slide->setDuration(kSlideMs);
    m_slide->setEasingCurve(QEasingCurve::InOutQuad);

    auto* row = new QHBoxLayout(m_back);
    row->setContentsMargins(8, 0, 4, 0);
    row->setSpacing(2);
    // The order of these calls is the order on the strip, as the loop below lays the buttons out
    // from m_tools. All of them must be made before button() is asked for one.
    addTool(Mirror, "mirrorButton", "Tool Mirror");
    addTool(Rotate, "rotateButton", "Tool Rotate");
    addTool(Grids, "gridsButton", "Tool Grids");
    addTool(Histogram, "histogram", "Tool Histogram");
    addTool(Peaking, "peakButton", "Tool Peaking");
    addTool(Clipping, "clippingButton", "Tool Clipping");
    for (const AidLook& aid : kAids)
        addTool(aid.tag, aid.objectName, aid.tipKey);
    addTool(Readout, "readoutButton", "Tool Readout");
    addTool(Zoom, "zoomButton", "Tool Zoom");
    addTool(Exif, "toolExif", "Tool Exif");
    addTool(ReviewHistogram, "toolHistogram", "Tool Picture Histogram");
    addTool(Download, "toolDownload", "Tool Download");
    addTool(Delete, "toolDelete", "Tool Delete");
    for (QPushButton* tool : std::as_const(m_tools))
        row->addWidget(tool);
    row->addStretch(1);
    m_direction->setObjectName(QStringLiteral("directionButton"));
    m_direction->setFlat(true);
    m_direction->setFixedSize(kButtonSize, kButtonSize);
    m_direction->setIconSize(QSize(kIconSize, kIconSize));
    m_direction->setToolTip(ZunoTexts::localized("Tool Drawer"));
    m_direction->setAccessibleName(ZunoTexts::localized("Tool Drawer Name"));
    m_direction->setAccessibleDescription(m_direction->toolTip());
    setPicture(m_direction, "ico_white_right");
    connect(m_direction, &QPushButton::clicked, this, &ToolDrawerView::direictionAction);
    row->addWidget(m_direction);

    connect(button(Mirror), &QPushButton::clicked, this, &ToolDrawerView::mirrorAction);
    connect(button(Rotate), &QPushButton::clicked, this, &ToolDrawerView::rotateAction);
    connect(button(Grids), &QPushButton::clicked, this, &ToolDrawerView::gridsAction);
    connect(button(Histogram), &QPushButton::clicked, this, &ToolDrawerView::histogramAction);
    connect(button(Peaking), &QPushButton::clicked, this, &ToolDrawerView::peakAction);
    connect(button(Clipping), &QPushButton::clicked, this, &ToolDrawerView::clippingAction);
    connect(button(Readout), &QPushButton::clicked, this, &ToolDrawerView::readoutAction);
    connect(button(Zoom), &QPushButton::clicked, this, &ToolDrawerView::zoomAction);
    for (const AidLook& aid : kAids) {
        QPushButton* tool = button(aid.tag);
        // A click switches the button's own check mark first; refreshAids() then sets it from the
        // stored preference, which has the last word.
        tool->setCheckable(true);
        const Tag tag = aid.tag;
        connect(tool, &QPushButton::clicked, this,
                [this, tag] { perform(tag, AidAction::Toggle); });
        // The levels, modes and reference picture: on the button's menu.
        tool->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(tool, &QWidget::customContextMenuRequested, this,
                [this, tag] { showAidMenu(tag); });
        // For the overlay this gathers O, Shift+O, ] and [, written the way the platform writes
        // keys.
        QStringList keys;
        for (const AidKey& key : aidKeys())
            if (key.tag == tag)
                keys << key.keys.toString(QKeySequence::NativeText);
        // Kept apart from the tool tip because refreshAids() adds the current level to it each
        // time; adding to the tool tip itself would pile up old levels. It has to be set before
        // refreshFromPreferences() runs below.
        tool->setProperty("keysTip", tool->toolTip() + QStringLiteral(" (") +
                                         keys.join(QStringLiteral(", ")) + u')');
    }
    for (const AidKey& key : aidKeys()) {
        // By default a shortcut acts in the whole window, not just on the strip. So it starts
        // disabled, and setLiveToolsVisible() lets the keys work only while the live tools are
        // shown.
        auto* shortcut = new QShortcut(key.keys, this);
        shortcut->setEnabled(false);
        const Tag tag = key.tag;
        const AidAction action = key.action;
        connect(shortcut, &QShortcut::activated, this,
                [this, tag, action] { perform(tag, action); });
        m_aidShortcuts << shortcut;
    }
    connect(button(Exif), &QPushButton::clicked, this,
            [this] { pictureToolAction(button(Exif), "ico_tool_exif", "ico_tool_exif_selected"); });
    connect(button(ReviewHistogram), &QPushButton::clicked, this, [this] {
        pictureToolAction(button(ReviewHistogram), "ioc_histogram_unselected",
                          "ioc_histogram_selected");
    });
    // Download and delete act once per press: their state is not kept.
    connect(button(Download), &QPushButton::clicked, this, [this] { report(button(Download), 0); });
    connect(button(Delete), &QPushButton::clicked, this, [this] { report(button(Delete), 0); });
    button(Exif)->setCheckable(true);
    // A value that was never stored counts as off. setChecked() does not emit clicked, so nothing
    // is reported while the drawer is being built.
    button(Exif)->setChecked((ZUNODefaults::exif().value_or(0) != 0));
    button(ReviewHistogram)->setCheckable(true);
    setPicture(button(Exif), (ZUNODefaults::exif().value_or(0) != 0) ? "ico_tool_exif_selected"
                                                                     : "ico_tool_exif");
    setPicture(button(ReviewHistogram), "ioc_histogram_unselected");
    setPicture(button(Download), "ico_tool_download");
    setPicture(button(Delete), "ico_tool_delete");
    refreshFromPreferences();
    // Both groups start hidden, and the owner shows the one it needs.
    setLiveToolsVisible(false);
    setPictureToolsVisible(false);
}

QPushButton* ToolDrawerView::addTool(Tag tag, const char* objectName, const char* tipKey) {
    auto* tool = new QPushButton(m_back);
    tool->setObjectName(QLatin1String(objectName));
    // The tag is how button(), isPictureTool() and report() tell the tools apart.
    tool->setProperty("tag", int(tag));
    tool->setFlat(true);
    tool->setFixedSize(kButtonSize, kButtonSize);
    tool->setIconSize(QSize(kIconSize, kIconSize));
    tool->setToolTip(ZunoTexts::localized(tipKey));
    // Taken from the plain tip: the keys and levels that refreshAids() later adds to an aid's tool
    // tip do not reach this name.
    tool->setAccessibleName(tool->toolTip());
    // Out of the keyboard's way while the drawer is shut.
    tool->setFocusPolicy(Qt::NoFocus);
    m_tools << tool;
    return tool;
}

QWidget* ToolDrawerView::strip() const {
    return m_back;
}

QPushButton* ToolDrawerView::button(Tag tag) const {
    for (QPushButton* tool : m_tools)
        if (tool->property("tag").toInt() == tag)
            return tool;
    // The callers here use the result without a test, so a new tag needs its addTool() before
    // anything asks for its button.
    return nullptr;
}

// Loads pictures and check marks from the preferences. It also reloads the members from which
// histogram, peaking, clipping and readout work out their next state, so after a preference
// changes elsewhere this must run before the next click on them.
void ToolDrawerView::refreshFromPreferences() {
    const bool mirror = ZUNODefaults::mirror();
    setPicture(button(Mirror), mirror ? "ico_mirror_pressed" : "ico_mirror_normal");
    // 1 and 3 get the portrait picture, every other value the landscape one.
    const qint64 rotate = ZUNODefaults::rotate();
    setPicture(button(Rotate),
               rotate == 1 || rotate == 3 ? "icon_rotate_port" : "icon_rotate_land");
    const bool grid = ZUNODefaults::grid();
    setPicture(button(Grids), grid ? "ico_grids_pressed" : "ico_grids_normal");
    m_isHistogram = ZUNODefaults::histogram();
    setPicture(button(Histogram),
               m_isHistogram ? "ioc_histogram_selected" : "ioc_histogram_unselected");
    m_peak = ZUNODefaults::focusPeaking();
    setPicture(button(Peaking), m_peak ? "ico_peak_selected" : "ico_peak_normal");
    m_clipping = ZUNODefaults::clipping();
    setPicture(button(Clipping), m_clipping ? "ico_clipping_selected" : "ico_clipping_normal");
    m_readout = ZUNODefaults::liveViewReadout();
    setPicture(button(Readout), m_readout ? "ico_readout_selected" : "ico_readout_normal");
    setPicture(button(Zoom), "ico_zoom_normal");
    refreshAids();
    // The two arrays run in parallel: state i belongs to button i, and the loop's 6 is the length
    // of both.
    const bool states[] = {mirror, grid, m_isHistogram, m_peak, m_clipping, m_readout};
    const Tag checkable[] = {Mirror, Grids, Histogram, Peaking, Clipping, Readout};
    for (int i = 0; i < 6; ++i) {
        // Must come first, as setChecked() has no effect on a button that is not checkable.
        button(checkable[i])->setCheckable(true);
        button(checkable[i])->setChecked(states[i]);
    }
}

void ToolDrawerView::slideTo(int x) {
    // The place the strip is heading for, kept because its position lies somewhere between during
    // the slide; close() compares with it.
    m_targetX = x;
    m_slide->stop();
    // Starting from where the strip is now lets a slide be turned round halfway without a jump.
    m_slide->setStartValue(m_back->pos());
    m_slide->setEndValue(QPoint(x, m_back->y()));
    m_slide->start();
    // Only x = 0 counts as open. The direction button is not in m_tools, so it keeps its focus
    // policy and can still open the drawer from the keyboard.
    const bool open = x == 0;
    for (QPushButton* tool : std::as_const(m_tools))
        tool->setFocusPolicy(open ? Qt::StrongFocus : Qt::NoFocus);
}

void ToolDrawerView::direictionAction() {
    // m_flag tells what the next press does: true opens, false shuts. It is turned over at the
    // end, after the slide has started.
    if (m_flag) {
        setPicture(m_direction, "ico_white_direction");
        slideTo(0);
    } else {
        setPicture(m_direction, "ico_white_right");
        slideTo(kClosedX);
    }
    // Each press also picks up preferences changed elsewhere since the last one.
    refreshFromPreferences();
    m_flag = !m_flag;
}

// Shuts the drawer whatever its state, and can be called repeatedly. m_flag is set, not turned
// over, so the next press opens. A strip already resting shut is not animated again, while one on
// the move is sent to the shut position from where it is.
void ToolDrawerView::close() {
    m_flag = true;
    setPicture(m_direction, "ico_white_right");
    if (m_targetX != kClosedX || m_slide->state() == QAbstractAnimation::Running)
        slideTo(kClosedX);
}

void ToolDrawerView::setOpenEnabled(bool enabled) {
    // Affects only the direction button: an open drawer stays open, and close() still works.
    m_direction->setEnabled(enabled);
}

bool ToolDrawerView::isPictureTool(const QPushButton* tool) const {
    const int tag = tool->property("tag").toInt();
    // Every tag not named here counts as a live tool, a newly added one included.
    return tag == Exif || tag == Download || tag == Delete || tag == ReviewHistogram;
}

void ToolDrawerView::setLiveToolsVisible(bool visible) {
    // Stored before placeLegend() is called, which reads it.
    m_liveTools = visible;
    for (QPushButton* tool : std::as_const(m_tools))
        if (!isPictureTool(tool))
            tool->setVisible(visible);
    for (QShortcut* shortcut : std::as_const(m_aidShortcuts))
        shortcut->setEnabled(visible);
    placeLegend();
}

// Leaves the live tools as they are, so a change from one group to the other takes a call for
// each.
void ToolDrawerView::setPictureToolsVisible(bool visible) {
    for (QPushButton* tool : std::as_const(m_tools))
        if (isPictureTool(tool))
            tool->setVisible(visible);
}

void ToolDrawerView::pictureToolAction(QPushButton* tool, const char* normal,
                                       const char* selected) {
    // The button is checkable and clicked comes after the change, so isChecked() is already the
    // new state.
    setPicture(tool, tool->isChecked() ? selected : normal);
    report(tool, tool->isChecked() ? 1 : 0);
}

void ToolDrawerView::report(QPushButton* pressed, int state, long zoom) {
    // Receivers get the tag as a number, then the state, 1 for on and 0 for off. Tools without a
    // state send 0, and only zoomAction() gives a zoom of its own.
    emit buttonTag(pressed->property("tag").toInt(), state, zoom);
}

void ToolDrawerView::mirrorAction() {
    // The preference is read but not written here. With mirror off, a click shows the pressed
    // picture, checks the button and reports 1; storing that is left to the receiver, and until it
    // is stored the next click starts from off again.
    const bool mirror = ZUNODefaults::mirror();
    setPicture(button(Mirror), mirror ? "ico_mirror_normal" : "ico_mirror_pressed");
    button(Mirror)->setChecked(!mirror);
    report(button(Mirror), mirror ? 0 : 1);
}

void ToolDrawerView::rotateAction() {
    // Goes round 0, 1, 2, 3 and back to 0. It is stored before the report, which carries no angle,
    // so a receiver can read the new one from the preferences.
    const qint64 rotate = (ZUNODefaults::rotate() + 1) % 4;
    ZUNODefaults::setRotate(rotate);
    setPicture(button(Rotate),
               rotate == 1 || rotate == 3 ? "icon_rotate_port" : "icon_rotate_land");
    report(button(Rotate), 0);
}

void ToolDrawerView::gridsAction() {
    // Works as mirrorAction() does: read from the preference, shown the other way round, and not
    // stored here.
    const bool grid = ZUNODefaults::grid();
    setPicture(button(Grids), grid ? "ico_grids_normal" : "ico_grids_pressed");
    button(Grids)->setChecked(!grid);
    report(button(Grids), grid ? 0 : 1);
}

void ToolDrawerView::histogramAction() {
    // Starts from m_isHistogram, not from the preference. The member holds the old state until
    // report() has returned, so picture, check mark and report are all worked out from the same
    // value.
    setPicture(button(Histogram),
               m_isHistogram ? "ioc_histogram_unselected" : "ioc_histogram_selected");
    button(Histogram)->setChecked(!m_isHistogram);
    report(button(Histogram), m_isHistogram ? 0 : 1);
    m_isHistogram = !m_isHistogram;
}

void ToolDrawerView::peakAction() {
    // The same steps as histogramAction(), with m_peak as the state.
    setPicture(button(Peaking), m_peak ? "ico_peak_normal" : "ico_peak_selected");
    button(Peaking)->setChecked(!m_peak);
    report(button(Peaking), m_peak ? 0 : 1);
    m_peak = !m_peak;
}

void ToolDrawerView::clippingAction() {
    // Here m_clipping is the state and is turned over last.
    setPicture(button(Clipping), m_clipping ? "ico_clipping_normal" : "ico_clipping_selected");
    button(Clipping)->setChecked(!m_clipping);
    report(button(Clipping), m_clipping ? 0 : 1);
    m_clipping = !m_clipping;
}

void ToolDrawerView::readoutAction() {
    // As with the histogram, m_readout changes only after the report.
    setPicture(button(Readout), m_readout ? "ico_readout_normal" : "ico_readout_selected");
    button(Readout)->setChecked(!m_readout);
    report(button(Readout), m_readout ? 0 : 1);
    m_readout = !m_readout;
}

void ToolDrawerView::zoomAction() {
    // As a double click steps: the keyboard's way to zoom.
    report(button(Zoom), 0, ClickRule::nextZoomStep(m_zoom));
}

// --- Exposure aids -----------------------------------------------------------

const Setting<bool>& ToolDrawerView::aidSetting(Tag tag) {
    // Falls back to the zebras for any tag that is not an aid, so callers should pass only the
    // four tags of kAids.
    switch (tag) {
    case FalseColour:
        return ZUNODefaults::Settings::falseColour;
    case Waveform:
        return ZUNODefaults::Settings::waveform;
    case Overlay:
        return ZUNODefaults::Settings::overlay;
    default:
        return ZUNODefaults::Settings::zebras;
    }
}

void ToolDrawerView::refreshAids() {
    using D = ZUNODefaults;
    for (const AidLook& aid : kAids) {
        // Read again from the preference each time, so keys, clicks and menu choices all end in
        // the same look.
        const bool on = D::value(aidSetting(aid.tag));
        QPushButton* tool = button(aid.tag);
        tool->setChecked(on);
        setPicture(tool, on ? aid.selected : aid.normal);
        // The level the keys moved, so it can be read without the menu.
        const auto percent = [](qint64 value) {
            return ZunoTexts::localized(QStringLiteral("Aid Percent"), {QString::number(value)});
        };
        // Stays empty for false colour, which has no level or mode; its tip then ends after the
        // keys, without a colon.
        QString state;
        if (aid.tag == Zebras)
            state = percent(D::zebraLevel());
        else if (aid.tag == Overlay)
            state = D::overlayDifference() ? ZunoTexts::localized("Overlay Difference")
                                           : percent(D::overlayOpacity());
        else if (aid.tag == Waveform)
            state = ZunoTexts::localized(D::waveformParade() ? "Waveform Parade" : "Waveform Luma");
        const QString tip = tool->property("keysTip").toString();
        tool->setToolTip(state.isEmpty() ? tip : tip + QStringLiteral(": ") + state);
    }
    // False colour may just have been switched, and the legend follows it.
    placeLegend();
}

void ToolDrawerView::placeLegend() {
    // Needs both: false colour may stay on in the preferences while the live tools are hidden, and
    // then the legend has no place on the screen.
    const bool shown = m_liveTools && ZUNODefaults::falseColour();
    m_legend->setVisible(shown);
    if (shown)
        m_legend->raise();
}

// The order matters: the setting is changed first, so that the redraw and the report both see the
// new value. The report says only whether the aid is on. Moving the zebra level while zebras are
// off therefore reports 0 and does not switch them on.
void ToolDrawerView::adjustAid(Tag tag, const std::function<void()>& change) {
    change();
    refreshAids();
    report(button(tag), ZUNODefaults::value(aidSetting(tag)) ? 1 : 0);
}

void ToolDrawerView::perform(Tag tag, AidAction action) {
    using D = ZUNODefaults;
    // Only Toggle uses the tag passed in; the other actions name their own aid.
    switch (action) {
    case AidAction::Toggle:
        adjustAid(tag, [tag] { D::setValue(aidSetting(tag), !D::value(aidSetting(tag))); });
        return;
    case AidAction::ZebraShadows:
        adjustAid(Zebras, [] { D::setZebraShadows(!D::zebraShadows()); });
        return;
    case AidAction::ZebraLevelUp:
    case AidAction::ZebraLevelDown: {
        const int step = action == AidAction::ZebraLevelUp ? kZebraStep : -kZebraStep;
        adjustAid(Zebras,
                  [step] { D::setZebraLevel(percentStep(D::zebraLevel(), step, 50, 100)); });
        return;
    }
    case AidAction::Parade:
        adjustAid(Waveform, [] { D::setWaveformParade(!D::waveformParade()); });
        return;
    case AidAction::Difference:
        adjustAid(Overlay, [] { D::setOverlayDifference(!D::overlayDifference()); });
        return;
    case AidAction::OpacityUp:
    case AidAction::OpacityDown: {
        const int step = action == AidAction::OpacityUp ? kOpacityStep : -kOpacityStep;
        adjustAid(Overlay, [step] {
            // The lower limit is 10, so the keys cannot make the overlay vanish altogether.
            D::setOverlayOpacity(percentStep(D::overlayOpacity(), step, 10, 100));
        });
        return;
    }
    case AidAction::LastCapture:
        // An empty value clears the chosen picture; the menu marks the last capture as the
        // reference when none is set.
        adjustAid(Overlay, [] { D::setOverlayReference(QVariant()); });
        return;
    }
}

void ToolDrawerView::showAidMenu(Tag tag) {
    using D = ZUNODefaults;
    // On the heap, because popup() returns at once and the menu must outlive this function; it
    // deletes itself when closed.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Adds one checkable line. The check marks are worked out afresh for each menu, so the lines
    // need no group to keep them exclusive.
    const auto choice = [&](const QString& text, bool checked, std::function<void()> change) {
        QAction* item = menu->addAction(text);
        item->setCheckable(true);
        item->setChecked(checked);
        // This runs after showAidMenu() has returned, so the tag and the change are held by value,
        // although choice itself captures by reference.
        connect(item, &QAction::triggered, this,
                [this, tag, change = std::move(change)] { adjustAid(tag, change); });
    };
    const auto percent = [](int value) {
        return ZunoTexts::localized(QStringLiteral("Aid Percent"), {QString::number(value)});
    };
    switch (tag) {
    case Zebras:
        // A level the keys left between these, say 92, checks none of them.
        for (const int level : {90, 95, 98, 100})
            choice(percent(level), D::zebraLevel() == level, [level] { D::setZebraLevel(level); });
        menu->addSeparator();
        choice(ZunoTexts::localized("Zebra Shadows"), D::zebraShadows(),
               [] { D::setZebraShadows(!D::zebraShadows()); });
        // Choosing a shadow level also turns the shadows on, and a level is checked only while
        // they are on.
        for (const int level : {2, 5, 10})
            choice(ZunoTexts::localized(QStringLiteral("Zebra Shadow Level"),
                                        {QString::number(level)}),
                   D::zebraShadows() && D::zebraShadowLevel() == level, [level] {
                       D::setZebraShadows(true);
                       D::setZebraShadowLevel(level);
                   });
        break;
    case Waveform:
        // These two set a mode instead of turning it over, so choosing the checked one again
        // changes nothing.
        choice(ZunoTexts::localized("Waveform Luma"), !D::waveformParade(),
               [] { D::setWaveformParade(false); });
        choice(ZunoTexts::localized("Waveform Parade"), D::waveformParade(),
               [] { D::setWaveformParade(true); });
        break;
    case Overlay:
        // Opacity and difference exclude each other here: picking an opacity ends the difference
        // mode, and while that mode is on no opacity is checked.
        for (const int opacity : {25, 50, 75, 100})
            choice(percent(opacity), !D::overlayDifference() && D::overlayOpacity() == opacity,
                   [opacity] {
                       D::setOverlayDifference(false);
                       D::setOverlayOpacity(opacity);
                   });
        choice(ZunoTexts::localized("Overlay Difference"), D::overlayDifference(),
               [] { D::setOverlayDifference(!D::overlayDifference()); });
        menu->addSeparator();
        choice(ZunoTexts::localized("Overlay Last Capture"), D::overlayReference().isEmpty(),
               [] { D::setOverlayReference(QVariant()); });
        // Does not go through adjustAid(): no setting changes yet, the wish for a picture is only
        // passed on.
        connect(menu->addAction(ZunoTexts::localized("Overlay Choose Picture")),
                &QAction::triggered, this, &ToolDrawerView::overlayPictureAsked);
        break;
    default:
        // False colour ends here, having nothing to choose. A menu that was never shown is never
        // closed either, so it has to be deleted by hand.
        delete menu;
        return;
    }
    // Opens at the button's lower left corner, not at the pointer, so it is in the same place when
    // asked for by keyboard.
    menu->popup(button(tag)->mapToGlobal(QPoint(0, button(tag)->height())));
}

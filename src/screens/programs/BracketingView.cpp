/*
 * Lets the user pick the settings of a bracketing series and follow it while it runs. A pick in a
 * menu goes straight to the program, and the program's signals make the view rebuild its menus and
 * progress text, so the view keeps no selection of its own. When the program reports that it has
 * loaded, the stored choices are matched against its lists; picks and the shutter press store them
 * again. The end of a series opens an alert with its outcome.
 */
#include "screens/programs/BracketingView.h"

#include "base/NotificationCenter.h"
#include "programs/ProgramPanelChoices.h"
#include "widgets/ZunoTexts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// showEnd() opens the alert under this name and alert() looks it up by the same one, so the two
// must agree.
constexpr const char* kAlertName = "bracketingAlert";

QComboBox* menu(const QString& name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setMinimumWidth(160);
    return box;
}

// Items titled `titles`, their tag (data) the position.
void fill(QComboBox* box, const QStringList& titles, int selected, bool enabled) {
    // Clearing and refilling would emit index changes; the blocker keeps a rebuild silent for
    // whoever listens to the box.
    const QSignalBlocker blocker(box);
    box->clear();
    for (int i = 0; i < titles.size(); ++i)
        box->addItem(titles[i], i);
    // Needed even without a selection, because Qt makes the first item added to an empty box
    // current. With three titles, 2 selects the last, while -1 or 3 leaves the box blank.
    box->setCurrentIndex(selected >= 0 && selected < titles.size() ? selected : -1);
    box->setEnabled(enabled);
}

} // namespace

BracketingView::BracketingView(QWidget* parent)
    : BracketingView(Clock::system(), parent) {}

BracketingView::BracketingView(Clock& clock, QWidget* parent)
    : ProgramPanelView(parent)
    , m_program(nullptr, clock) {
    setObjectName(QStringLiteral("bracketingView"));
    // The program asks for its wording by key, so the translation stays on the view's side.
    m_program.setTexts([](const QString& key, const QStringList& args) {
        return args.isEmpty() ? ZunoTexts::localized(key) : ZunoTexts::localized(key, args);
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);

    m_customView = new QWidget(this);
    m_customView->setObjectName(QStringLiteral("customView"));
    auto* grid = new QGridLayout(m_customView);
    grid->setVerticalSpacing(14);
    m_propertyButton = menu(QStringLiteral("propertyButton"), m_customView);
    m_startButton = menu(QStringLiteral("startButton"), m_customView);
    m_stepButton = menu(QStringLiteral("stepButton"), m_customView);
    m_shootButton = menu(QStringLiteral("shootButton"), m_customView);
    const QList<QPair<const char*, QComboBox*>> rows = {{"Property", m_propertyButton},
                                                        {"Start", m_startButton},
                                                        {"Step", m_stepButton},
                                                        {"Number", m_shootButton}};
    for (int row = 0; row < rows.size(); ++row) {
        QLabel* caption = whiteLabel(ZunoTexts::localized(rows[row].first), m_customView);
        caption->setBuddy(rows[row].second); // the menu is announced by its caption
        grid->addWidget(caption, row, 0);
        grid->addWidget(rows[row].second, row, 1);
    }
    // Why the start is where it is, when the camera's value is not listed.
    m_startNoteLabel = whiteLabel(QString(), m_customView);
    m_startNoteLabel->setObjectName(QStringLiteral("startNoteLabel"));
    m_startNoteLabel->setWordWrap(true);
    // The note carries a value from the program; plain text shows it literally, even if it
    // contains characters that look like markup.
    m_startNoteLabel->setTextFormat(Qt::PlainText);
    QFont noteFont = m_startNoteLabel->font();
    noteFont.setPointSizeF(noteFont.pointSizeF() * 0.9);
    m_startNoteLabel->setFont(noteFont);
    m_startNoteLabel->hide();
    // Row 4, right below the four menus, across both the caption and the menu column.
    grid->addWidget(m_startNoteLabel, int(rows.size()), 0, 1, 2);
    layout->addWidget(m_customView);
    // Why the menus are empty, while they are.
    m_wrongModeLabel = whiteLabel(ZunoTexts::localized("Bracketing Wrong Mode"), this);
    m_wrongModeLabel->setObjectName(QStringLiteral("wrongModeLabel"));
    m_wrongModeLabel->setAlignment(Qt::AlignCenter);
    m_wrongModeLabel->setWordWrap(true);
    m_wrongModeLabel->hide();
    layout->addWidget(m_wrongModeLabel);

    m_countView = new QWidget(this);
    m_countView->setObjectName(QStringLiteral("countView"));
    auto* countLayout = new QVBoxLayout(m_countView);
    m_countViewLabel = whiteLabel(QString(), m_countView);
    m_countViewLabel->setObjectName(QStringLiteral("countViewLabel"));
    m_countViewLabel->setAlignment(Qt::AlignCenter);
    QFont font = m_countViewLabel->font();
    font.setPointSize(font.pointSize() + 6);
    m_countViewLabel->setFont(font);
    countLayout->addWidget(m_countViewLabel);
    layout->addWidget(m_countView);

    // Qt emits activated for a user's pick, not for setCurrentIndex(), so a rebuild in
    // refreshMenus() never comes back here as a choice. The item number is the position in the
    // program's own list.
    connect(m_propertyButton, &QComboBox::activated, this, [this](int item) {
        m_program.selectProperty(item);
        rememberSettings();
    });
    // Nothing is stored here: the start is not among the remembered choices, which are property,
    // step and number of shots.
    connect(m_startButton, &QComboBox::activated, this,
            [this](int item) { m_program.selectStart(item); });
    connect(m_stepButton, &QComboBox::activated, this, [this](int item) {
        m_program.selectStep(item);
        rememberSettings();
    });
    connect(m_shootButton, &QComboBox::activated, this, [this](int item) {
        m_program.selectShot(item);
        rememberSettings();
    });
    connect(&m_program, &BracketingProgram::menusChanged, this, &BracketingView::refreshMenus);
    // A state change reaches both refreshes, since it can enable or disable the menus as well as
    // swap the menu area for the progress area.
    connect(&m_program, &BracketingProgram::stateChanged, this, &BracketingView::refreshMenus);
    connect(&m_program, &BracketingProgram::stateChanged, this, &BracketingView::refreshProgress);
    connect(&m_program, &ShootingProgram::progressChanged, this, &BracketingView::refreshProgress);
    connect(&m_program, &BracketingProgram::loaded, this, &BracketingView::restoreSettings);
    connect(&m_program, &ShootingProgram::ended, this, &BracketingView::showEnd);
    // The program itself is the receiver, so the connection ends with it; the view learns of the
    // outcome through the program's signals.
    connect(NotificationCenter::sharedInstance(),
            &NotificationCenter::NotificationShootingModeChanged, &m_program,
            &BracketingProgram::shootingModeChanged);
    // No signal has arrived yet, so the first display is drawn by hand.
    refreshMenus();
    refreshProgress();
}

// Rebuilds all four menus from the program each time. Property names are translated for display,
// but their order is kept, so item positions still match the program's list.
void BracketingView::refreshMenus() {
    const bool enabled = m_program.menusEnabled();
    QStringList properties;
    for (const QString& property : m_program.properties())
        properties << ZunoTexts::localized(property);
    fill(m_propertyButton, properties, m_program.selectedProperty(), enabled);
    fill(m_startButton, m_program.startValues(), m_program.selectedStart(), enabled);
    fill(m_stepButton, m_program.stepLabels(), m_program.selectedStep(), enabled);
    fill(m_shootButton, m_program.shotLabels(), m_program.selectedShot(), enabled);
    m_wrongModeLabel->setVisible(m_program.state() == BracketingProgram::State::WrongMode);
    const QString outside = m_program.startOutsideList();
    m_startNoteLabel->setText(
        outside.isEmpty() ? QString()
                          : ZunoTexts::localized("Bracketing Start Outside List", {outside}));
    // Disabled menus hide the note too, even when the start lies outside the list.
    m_startNoteLabel->setVisible(enabled && !outside.isEmpty());
}

// Shows either the menus or the progress area, never both. The wrong mode label belongs to neither
// and is handled in refreshMenus().
void BracketingView::refreshProgress() {
    const bool running = m_program.isRunning();
    m_customView->setVisible(!running);
    m_countView->setVisible(running);
    m_countViewLabel->setText(m_program.progressLines());
}

void BracketingView::reload() {
    m_program.reload();
}

void BracketingView::shootButtonOnClick() {
    // Stored before the press, because rememberSettings() does nothing once the program has left
    // Idle. This also keeps selections the user never touched.
    if (m_program.state() == BracketingProgram::State::Idle)
        rememberSettings();
    m_program.press();
}

QMessageBox* BracketingView::alert() const {
    return findAlert(kAlertName);
}

void BracketingView::showEnd(const ProgramEnd& end) {
    // Completed keeps this key; the other two kinds replace it below.
    const char* key = "Features Success Content";
    if (end.kind == ProgramEnd::Kind::Failed)
        key = "Capture Failed Content";
    else if (end.kind == ProgramEnd::Kind::Cancelled)
        key = "Features Cancelled Content";
    openEndAlert(kAlertName, ZunoTexts::localized("Bracketing"), ZunoTexts::localized(key),
                 end.reason, end.kind == ProgramEnd::Kind::Completed);
}

// Matches stored texts rather than positions, so a choice survives a list in another order. A text
// that is no longer listed gives -1 and is skipped, leaving the program's own selection in place.
void BracketingView::restoreSettings() {
    const BracketingChoices stored = BracketingChoices::load();
    // Compared with the program's names, not the translated titles in the menu, so a change of
    // language does not lose the choice.
    const auto property = m_program.properties().indexOf(stored.property);
    if (property >= 0)
        m_program.selectProperty(int(property));
    // Read only after the property is selected, so that the labels searched are those that hold
    // for it. The shot labels are likewise read last.
    const auto step = m_program.stepLabels().indexOf(stored.step);
    if (step >= 0)
        m_program.selectStep(int(step));
    const auto shots = m_program.shotLabels().indexOf(stored.shots);
    if (shots >= 0)
        m_program.selectShot(int(shots));
}

void BracketingView::rememberSettings() const {
    // In wrong mode the menus are empty, and saving then would replace good choices with blanks.
    if (m_program.state() != BracketingProgram::State::Idle)
        return;
    // value() gives an empty string for a position outside the list, such as -1, where at() would
    // not allow it.
    BracketingChoices{m_program.selectedPropertyName(),
                      m_program.stepLabels().value(m_program.selectedStep()),
                      m_program.shotLabels().value(m_program.selectedShot())}
        .save();
}

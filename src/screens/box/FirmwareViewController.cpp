/*
 * Leads the user through a firmware update: a question first, then a progress sheet, then the
 * result. FirmwareViewController starts the FirmwareUpdateFlow and turns its state, countdown and
 * finish signals into texts on a FirmwareProgressSheet. The sheet can be closed by the user only
 * while its Finish button is enabled, so that button doubles as the lock. updateEnded tells the
 * outside that the update is over; it comes from the sheet when the user closes it, or directly
 * from finished() when an alert takes the sheet's place.
 */
#include "screens/box/FirmwareViewController.h"

#include "base/ZUNODefaults.h"
#include "core/FirmwareVersion.h"
#include "widgets/SheetAlert.h"
#include "widgets/SpinnerView.h"
#include "widgets/ZunoTexts.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FirmwareProgressSheet::FirmwareProgressSheet(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("firmwareProgressSheet"));
    setWindowTitle(ZunoTexts::localized("Firmware Update"));
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(420);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_spinner = new SpinnerView(this);
    m_spinner->setObjectName(QStringLiteral("progressIndicator"));
    m_spinner->setFixedSize(48, 48);
    row->addWidget(m_spinner, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    m_step = new QLabel(this);
    m_step->setObjectName(QStringLiteral("stepLabel"));
    texts->addWidget(m_step);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("messageLabel"));
    m_message->setWordWrap(true);
    texts->addWidget(m_message, 1);
    row->addLayout(texts, 1);
    layout->addLayout(row);
    m_finish = new QPushButton(ZunoTexts::localized("Finish"), this);
    m_finish->setObjectName(QStringLiteral("finishButton"));
    // Off from the start, which also locks the sheet: keyPressEvent and closeEvent both test this
    // button.
    m_finish->setEnabled(false);
    layout->addWidget(m_finish, 0, Qt::AlignRight);
    connect(m_finish, &QPushButton::clicked, this, &QDialog::accept);
}

void FirmwareProgressSheet::setMessage(const QString& text) {
    m_message->setText(text);
}

void FirmwareProgressSheet::setStep(const QString& step) {
    m_step->setText(step);
    // An empty step hides the label, so it leaves no blank row above the message.
    m_step->setVisible(!step.isEmpty());
}

// A fraction from 0 to 1 is drawn as progress; no value puts the spinner back to its indeterminate
// form, for work of unknown length.
void FirmwareProgressSheet::setCountdown(std::optional<double> fraction) {
    m_spinner->setDeterminate(fraction.has_value());
    if (fraction)
        m_spinner->setProgress(*fraction);
}

// Unlocks or locks the sheet. The spinner is the opposite of the button: it shows while there is
// work and goes when the user may finish.
void FirmwareProgressSheet::setFinishEnabled(bool enabled) {
    m_finish->setEnabled(enabled);
    m_spinner->setVisible(!enabled);
}

void FirmwareProgressSheet::keyPressEvent(QKeyEvent* event) {
    // Escape must not close the sheet while the box is being updated.
    if (event->key() == Qt::Key_Escape && !m_finish->isEnabled())
        return;
    QDialog::keyPressEvent(event);
}

// Covers the window's close button and close() calls, which do not pass through keyPressEvent.
// Ignoring the event makes Qt keep the sheet open.
void FirmwareProgressSheet::closeEvent(QCloseEvent* event) {
    if (!m_finish->isEnabled()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// The bundled files are loaded once, here, and the same set is given to each start() and used for
// the size shown while uploading.
FirmwareViewController::FirmwareViewController(FirmwareUpdateFlow* flow, QWidget* window,
                                               QObject* parent)
    : QObject(parent)
    , m_flow(flow)
    , m_window(window)
    , m_files(FirmwareUpdateFlow::bundledFiles()) {
    connect(flow, &FirmwareUpdateFlow::stateChanged, this, &FirmwareViewController::stateChanged);
    connect(flow, &FirmwareUpdateFlow::countdownTicked, this,
            &FirmwareViewController::countdownTicked);
    connect(flow, &FirmwareUpdateFlow::finished, this, &FirmwareViewController::finished);
}

// Stops early only when the stored version is known and up to date. An empty version goes on to
// the question, because nothing shows that an update is needless. The alert opens on the panel if
// one is given, otherwise on the main window.
void FirmwareViewController::btnFirmwareUpdateAction(QWidget* panel) {
    const QString version = ZUNODefaults::firmWareVersion();
    if (!version.isEmpty() && FirmwareVersion::isUpToDate(version)) {
        openAlert(panel ? panel : m_window.data(),
                  ZunoTexts::localized("Firmware Alert", {version}), QString(),
                  ZunoTexts::localized("Confirm"), QString());
        return;
    }
    updateAction();
}

void FirmwareViewController::updateAction() {
    if (!m_flow)
        return;
    if (m_flow->isRunning()) {
        openAlert(m_window, ZunoTexts::localized("Firmware Update Running"), QString(),
                  ZunoTexts::localized("Confirm"), QString());
        return;
    }
    // The alert does not block: the update begins later, from the callback, and only on
    // acceptance. That is why begin() tests m_flow once more.
    openAlert(m_window, ZunoTexts::localized("True Update"), QString(),
              ZunoTexts::localized("True"), ZunoTexts::localized("Cancel"), [this](bool go) {
                  if (go)
                      begin();
              });
}

void FirmwareViewController::begin() {
    if (!m_flow)
        return;
    // Removes a sheet still open from an earlier run, so that m_sheet refers to one sheet at a
    // time.
    closeSheet();
    auto* sheet = new FirmwareProgressSheet(m_window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    // Closing the sheet is what ends an update whose result is shown on it. closeSheet blocks this
    // signal when the program closes the sheet itself.
    connect(sheet, &QDialog::finished, this, &FirmwareViewController::updateEnded);
    sheet->setMessage(ZunoTexts::localized("Firmware Reading Version"));
    sheet->setStep(ZunoTexts::localized("Firmware Step", {QStringLiteral("1")}));
    // open() returns at once, unlike exec(), so the flow can start below. The sheet is set up and
    // stored in m_sheet first, because stateChanged ignores states that arrive without one.
    sheet->open();
    if (!m_flow->start(m_files))
        closeSheet();
}

// Maps the flow's states to four steps: both version readings are step 1, checking 2, uploading 3,
// and counting down and verifying share step 4. The end states change nothing here, as finished()
// handles them.
void FirmwareViewController::stateChanged(FirmwareUpdateFlow::State state) {
    if (!m_sheet)
        return;
    using State = FirmwareUpdateFlow::State;
    const auto step = [this](int n) {
        m_sheet->setStep(ZunoTexts::localized("Firmware Step", {QString::number(n)}));
    };
    switch (state) {
    case State::ReadingVersion:
    case State::ReadingDeviceVersion:
        step(1);
        m_sheet->setMessage(ZunoTexts::localized("Firmware Reading Version"));
        break;
    case State::Checking:
        step(2);
        m_sheet->setMessage(ZunoTexts::localized("Firmware Checking"));
        break;
    case State::Uploading: {
        step(3);
        const FirmwareUpdateFlow::Files& files = m_files;
        const bool ad = m_flow->build() == FirmwareBuild::AD;
        const auto& pair = ad ? files.ad : files.standard;
        // The size of the image for the build in use, or 0 if that pair or its image is absent. It
        // is shown in units of 1024 bytes without decimals, so 1536000 bytes read as 1500.
        const qint64 bytes = pair && pair->image ? pair->image->size() : 0;
        m_sheet->setMessage(ZunoTexts::localized(
            "Firmware Uploading", {QString::number(double(bytes) / 1024.0, 'f', 0)}));
        break;
    }
    // Sets no message, because countdownTicked writes one with the seconds left.
    case State::CountingDown:
        step(4);
        break;
    case State::Verifying:
        step(4);
        // Drops the full countdown circle, since the length of the verification is not known.
        m_sheet->setCountdown(std::nullopt);
        m_sheet->setMessage(ZunoTexts::localized("Firmware Verifying"));
        break;
    case State::Idle:
    case State::Done:
    case State::Failed:
        break;
    }
}

void FirmwareViewController::countdownTicked(int secondsLeft) {
    if (!m_sheet || !m_flow)
        return;
    m_sheet->setMessage(ZunoTexts::localized("Countdown Message", {QString::number(secondsLeft)}));
    const int total = m_flow->countdownTotal();
    // The share of time elapsed: with a total of 60 and 45 seconds left it is 15 / 60 = 0.25, and
    // it reaches 1 at zero. The cast avoids integer division, and a total of 0 counts as complete
    // instead of being divided by.
    m_sheet->setCountdown(total > 0 ? double(total - secondsLeft) / total : 1.0);
    m_sheet->setFinishEnabled(false);
}

// Complete and NotUpdated are told on the sheet, which stays until the user closes it and so sends
// updateEnded. The other outcomes close the sheet and open an alert; closeSheet silences the
// sheet, so they have to emit updateEnded themselves.
void FirmwareViewController::finished(FirmwareUpdateFlow::Outcome outcome) {
    using Outcome = FirmwareUpdateFlow::Outcome;
    switch (outcome) {
    case Outcome::Complete:
    case Outcome::NotUpdated:
        if (!m_sheet)
            break;
        m_sheet->setStep(QString());
        if (outcome == Outcome::Complete)
            m_sheet->setMessage(ZunoTexts::localized("Completed Content"));
        else if (m_flow->versionAfter().isEmpty())
            m_sheet->setMessage(ZunoTexts::localized("Firmware No Answer"));
        else
            m_sheet->setMessage(
                ZunoTexts::localized("Firmware Not Updated", {m_flow->versionAfter()}));
        m_sheet->setFinishEnabled(true);
        break;
    case Outcome::UpToDate:
        closeSheet();
        openAlert(m_window, ZunoTexts::localized("Firmware Alert", {m_flow->versionBefore()}),
                  QString(), ZunoTexts::localized("Confirm"), QString());
        Q_EMIT updateEnded();
        break;
    case Outcome::Refused:
        closeSheet();
        openAlert(m_window, ZunoTexts::localized("Firmware Refused"),
                  problemText(m_flow->fileProblem()), ZunoTexts::localized("Confirm"), QString());
        Q_EMIT updateEnded();
        break;
    case Outcome::Failed:
        closeSheet();
        showUpdateFail();
        Q_EMIT updateEnded();
        break;
    }
}

void FirmwareViewController::showUpdateFail() {
    // The text as it stands, not looked up.
    openAlert(m_window, QStringLiteral("Update Faild"), m_flow ? m_flow->failureText() : QString(),
              ZunoTexts::localized("Confirm"), ZunoTexts::localized("Cancel"));
}

// The order matters. m_sheet is cleared first, so the handlers see no sheet; signals are blocked,
// so closing does not emit updateEnded; and Finish is enabled, because closeEvent would otherwise
// refuse. WA_DeleteOnClose then frees the sheet.
void FirmwareViewController::closeSheet() {
    if (!m_sheet)
        return;
    FirmwareProgressSheet* sheet = m_sheet;
    m_sheet.clear();
    sheet->blockSignals(true);
    sheet->setFinishEnabled(true);
    sheet->close();
}

// Gives the detail line for a refused update, naming the file concerned. The final return covers a
// value outside the listed kinds.
QString FirmwareViewController::problemText(const FirmwareFileProblem& problem) const {
    using Kind = FirmwareFileProblem::Kind;
    switch (problem.kind) {
    case Kind::None:
        return QString();
    case Kind::Missing:
        return ZunoTexts::localized("Firmware File Missing", {problem.file});
    case Kind::Empty:
        return ZunoTexts::localized("Firmware File Empty", {problem.file});
    case Kind::Md5Unreadable:
        return ZunoTexts::localized("Firmware MD5 Unreadable", {problem.file});
    case Kind::Md5Mismatch:
        return ZunoTexts::localized("Firmware MD5 Mismatch", {problem.file});
    case Kind::NoBuild:
        return ZunoTexts::localized("Firmware No Build", {problem.file});
    }
    return QString();
}

// Gives the alerts of this class a common title and object name. The answer arrives through the
// callback, which is moved on to SheetAlert, so callers must not expect a result on return.
QMessageBox* FirmwareViewController::openAlert(QWidget* on, const QString& text,
                                               const QString& informative,
                                               const QString& acceptTitle,
                                               const QString& rejectTitle,
                                               std::function<void(bool)> answered) {
    QMessageBox* alert =
        SheetAlert::open(on, this, ZunoTexts::localized("Firmware Update"), text, informative,
                         acceptTitle, rejectTitle, std::move(answered));
    alert->setObjectName(QStringLiteral("firmwareAlert"));
    return alert;
}

/*
 * Asks for the password of one given network and returns that network with the password filled in.
 * The constructor keeps a copy without a password, and joinIn checks the typed text against the
 * network's name and security. Only if no problem is found does the dialog close and joinRequested
 * go out. done() serves accepting and rejecting alike, so the field is emptied in both cases.
 */
#include "screens/network/RouterPassWordVC.h"

#include "core/NetworkInput.h"
#include "screens/network/JoinSheetParts.h"
#include "widgets/ZunoTexts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

RouterPassWordVC::RouterPassWordVC(const RouterModel& router, QWidget* parent)
    : QDialog(parent)
    , m_router(router) {
    setObjectName(QStringLiteral("RouterPassWordVC"));
    setWindowTitle(ZunoTexts::localized("Enter the password"));
    setWindowModality(Qt::WindowModal);
    m_router.setPassword(QString());

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(ZunoTexts::localized("Enter the password"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto* network = new QLabel(router.routerSSID(), this);
    // A label guesses the format by default, so a network called <b>Home</b> would appear as a
    // bold Home. Plain text shows the name as it is.
    network->setTextFormat(Qt::PlainText);
    layout->addWidget(network);

    auto* form = new QFormLayout;
    const auto rows = JoinSheetParts::addPasswordRows(form, this);
    m_password = rows.password;
    m_password->setMinimumWidth(240);
    m_show = rows.show;
    layout->addLayout(form);
    m_problem = JoinSheetParts::addProblemLabel(layout, this);
    QDialogButtonBox* buttons = JoinSheetParts::addJoinButtons(layout, this);

    connect(m_show, &QCheckBox::toggled, this, &RouterPassWordVC::showPassword);
    connect(buttons, &QDialogButtonBox::accepted, this, &RouterPassWordVC::joinIn);
    m_password->setFocus();
}

RouterPassWordVC::~RouterPassWordVC() {
    m_password->clear();
}

void RouterPassWordVC::showPassword(bool shown) {
    m_password->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    // Clicking the box took the focus; this gives it back so typing can go on.
    m_password->setFocus();
}

void RouterPassWordVC::joinIn() {
    const QString password = m_password->text();
    if (const char* problem =
            NetworkInput::problem(m_router.routerSSID(), m_router.encryptionen(), password)) {
        m_problem->setText(ZunoTexts::localized(problem));
        m_problem->show();
        return;
    }
    // The password goes into a local copy, and m_router stays without one. The text was read
    // above, before accept() empties the field.
    RouterModel router = m_router;
    router.setPassword(password);
    accept();
    Q_EMIT joinRequested(router);
}

void RouterPassWordVC::done(int result) {
    m_password->clear();
    m_show->setChecked(false);
    QDialog::done(result);
    Q_EMIT passwordVCwillDisappear();
}

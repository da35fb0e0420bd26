/*
 * Builds the dialog in which a Wi-Fi network is entered by hand and checks the entry before
 * passing it on. The chosen security decides whether the password controls can be used, and Join
 * puts name, security and password through NetworkInput::problem. A refused entry shows its reason
 * and leaves the dialog open; an accepted one closes it and then goes out in joinRequested.
 * Accepting and rejecting both run through done(), which empties the password field and announces
 * the end.
 */
#include "screens/network/OtherRouterVC.h"

#include "core/NetworkInput.h"
#include "screens/network/JoinSheetParts.h"
#include "widgets/ZunoTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

OtherRouterVC::OtherRouterVC(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("OtherRouterVC"));
    setWindowTitle(ZunoTexts::localized("Other Network"));
    setWindowModality(Qt::WindowModal);

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(ZunoTexts::localized("Other Network"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);

    auto* form = new QFormLayout;
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("nameField"));
    m_name->setMinimumWidth(240);
    form->addRow(ZunoTexts::localized("Name"), m_name);
    m_security = new QComboBox(this);
    m_security->setObjectName(QStringLiteral("checkBtn"));
    // In the order of the box's security codes: the index is what is sent.
    for (const char* key : {"Security None", "Security WEP", "Security WPA", "Security WPA2"})
        m_security->addItem(ZunoTexts::localized(key));
    form->addRow(ZunoTexts::localized("Security"), m_security);
    const auto rows = JoinSheetParts::addPasswordRows(form, this);
    m_password = rows.password;
    m_show = rows.show;
    layout->addLayout(form);
    m_problem = JoinSheetParts::addProblemLabel(layout, this);
    QDialogButtonBox* buttons = JoinSheetParts::addJoinButtons(layout, this);

    connect(m_show, &QCheckBox::toggled, this, &OtherRouterVC::changeSecurity);
    connect(m_security, &QComboBox::currentIndexChanged, this, &OtherRouterVC::securityChosen);
    connect(buttons, &QDialogButtonBox::accepted, this, &OtherRouterVC::joinClick);
    // The combo box took index 0 with its first item, before the signal was connected, so the
    // handler is run once by hand. Without this the password field would start enabled for an open
    // network.
    securityChosen(m_security->currentIndex());
    m_name->setFocus();
}

OtherRouterVC::~OtherRouterVC() {
    m_password->clear();
}

void OtherRouterVC::preset(const QString& name, int securityType) {
    m_name->setText(name);
    // Clamped to the four entries: 7 becomes 3 and -1 becomes 0. If the index changes,
    // securityChosen runs and sets the password field to match.
    m_security->setCurrentIndex(qBound(0, securityType, m_security->count() - 1));
}

void OtherRouterVC::changeSecurity(bool shown) {
    m_password->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    m_password->setFocus();
}

void OtherRouterVC::securityChosen(int index) {
    // An open network takes no password.
    m_password->setEnabled(index != 0);
    m_show->setEnabled(index != 0);
    if (index == 0)
        m_password->clear();
}

void OtherRouterVC::joinClick() {
    const QString name = m_name->text();
    const int securityType = m_security->currentIndex();
    // Read before accept(), which runs done() and empties the field.
    const QString password = m_password->text();
    if (const char* problem = NetworkInput::problem(name, securityType, password)) {
        m_problem->setText(ZunoTexts::localized(problem));
        m_problem->show();
        return;
    }
    RouterModel router(name, securityType, 0);
    router.setPassword(securityType == 0 ? QString() : password);
    accept();
    // Sent after accept(), so a listener hears otherVCwillDisappear first and joinRequested
    // second.
    Q_EMIT joinRequested(router);
}

void OtherRouterVC::done(int result) {
    m_password->clear();
    // If the box was ticked, unticking it runs changeSecurity, which puts the hidden echo back.
    m_show->setChecked(false);
    QDialog::done(result);
    Q_EMIT otherVCwillDisappear();
}

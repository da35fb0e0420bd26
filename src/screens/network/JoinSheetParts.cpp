/*
 * Builds the parts that join sheets have in common: password rows, an error label and the button
 * box. Each function parents its widgets to the sheet, which then deletes them, and adds them to
 * the caller's layout. The returned pointers are for the caller's own wiring; only Cancel is
 * connected here.
 */
#include "screens/network/JoinSheetParts.h"

#include "widgets/ZunoTexts.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

JoinSheetParts::PasswordRows JoinSheetParts::addPasswordRows(QFormLayout* form, QDialog* sheet) {
    auto* password = new QLineEdit(sheet);
    password->setObjectName(QStringLiteral("passwordField"));
    password->setEchoMode(QLineEdit::Password);
    form->addRow(ZunoTexts::localized("Password"), password);
    auto* show = new QCheckBox(ZunoTexts::localized("Show Password"), sheet);
    show->setObjectName(QStringLiteral("showPassword"));
    form->addRow(QString(), show);
    // The check box is not yet tied to the field's echo mode; the caller gets both in order to
    // connect them.
    return {password, show};
}

QLabel* JoinSheetParts::addProblemLabel(QVBoxLayout* layout, QDialog* sheet) {
    auto* problem = new QLabel(sheet);
    problem->setObjectName(QStringLiteral("problemLabel"));
    problem->setWordWrap(true);
    problem->setStyleSheet(QStringLiteral("color: #d9534f;"));
    // Hidden, it takes no room in the layout until the sheet has a problem to show.
    problem->hide();
    layout->addWidget(problem);
    return problem;
}

QDialogButtonBox* JoinSheetParts::addJoinButtons(QVBoxLayout* layout, QDialog* sheet) {
    auto* buttons = new QDialogButtonBox(sheet);
    buttons->addButton(ZunoTexts::localized("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton* join =
        buttons->addButton(ZunoTexts::localized("Join"), QDialogButtonBox::AcceptRole);
    join->setObjectName(QStringLiteral("joinButton"));
    // Makes Return in the sheet press Join.
    join->setDefault(true);
    layout->addWidget(buttons);
    // The accepted signal is left to the caller, so pressing Join does not close the sheet by
    // itself.
    QObject::connect(buttons, &QDialogButtonBox::rejected, sheet, &QDialog::reject);
    return buttons;
}

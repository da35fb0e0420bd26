#pragma once

class QCheckBox;
class QDialog;
class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// What both join sheets are built from: one password field whose echo the
// "show password" box toggles, the line that says why a join was refused
// before sending, and Cancel / Join.
namespace JoinSheetParts {
struct PasswordRows {
    QLineEdit* password;
    QCheckBox* show;
};
PasswordRows addPasswordRows(QFormLayout* form, QDialog* sheet);
QLabel* addProblemLabel(QVBoxLayout* layout, QDialog* sheet);
// Cancel rejects the sheet; Join (the default) is left for the sheet to connect.
QDialogButtonBox* addJoinButtons(QVBoxLayout* layout, QDialog* sheet);
} // namespace JoinSheetParts

#pragma once

#include "link/records/RouterModel.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

// The sheet that asks for a listed network's password. One password field
// whose echo the "show password" box switches, so what is typed is what is
// sent, shown or not. The typed password leaves the sheet only in
// joinIn(); the field is cleared whenever the sheet closes.
class RouterPassWordVC : public QDialog {
    Q_OBJECT
public:
    RouterPassWordVC(const RouterModel& router, QWidget* parent = nullptr);
    ~RouterPassWordVC() override;

    QLineEdit* passwordField() const { return m_password; }
    QCheckBox* showPasswordBox() const { return m_show; }
    QLabel* problemLabel() const { return m_problem; }

    // "Join": checks what the box can carry, then hands the network with
    // its password on and closes.
    void joinIn();

Q_SIGNALS:
    void joinRequested(const RouterModel& router);
    // RouterPassWordVCDelegate: the sheet closes, for whatever reason.
    void passwordVCwillDisappear();

protected:
    void done(int result) override;

private:
    void showPassword(bool shown);

    RouterModel m_router;
    QLineEdit* m_password = nullptr;
    QCheckBox* m_show = nullptr;
    QLabel* m_problem = nullptr;
};

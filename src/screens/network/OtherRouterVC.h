#pragma once

#include "link/records/RouterModel.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// The sheet for a network the box does not list: name, security (the pop-up's
// index is the code sent; 0 is an open network) and password. The password
// field is one field whose echo the "show password" box switches; it is
// cleared whenever the sheet closes.
class OtherRouterVC : public QDialog {
    Q_OBJECT
public:
    explicit OtherRouterVC(QWidget* parent = nullptr);
    ~OtherRouterVC() override;

    // Fills name and security again, as after a failed join.
    void preset(const QString& name, int securityType);

    QLineEdit* nameField() const { return m_name; }
    QComboBox* checkBtn() const { return m_security; }
    QLineEdit* passwordField() const { return m_password; }
    QCheckBox* showPasswordBox() const { return m_show; }
    QLabel* problemLabel() const { return m_problem; }

    // "Join".
    void joinClick();

Q_SIGNALS:
    void joinRequested(const RouterModel& router);
    // OtherRouterVCDelegate.
    void otherVCwillDisappear();

protected:
    void done(int result) override;

private:
    void changeSecurity(bool shown);
    void securityChosen(int index);

    QLineEdit* m_name = nullptr;
    QComboBox* m_security = nullptr;
    QLineEdit* m_password = nullptr;
    QCheckBox* m_show = nullptr;
    QLabel* m_problem = nullptr;
};

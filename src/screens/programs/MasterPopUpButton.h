#pragma once

#include <QComboBox>

class ExposureControl;

// The property choice control: a pop-up over one exposure control. It shows
// the control's menu, its selection and whether it may change; a choice goes
// to the control, which sends it and re-reads the camera when it is refused.
class MasterPopUpButton : public QComboBox {
    Q_OBJECT
public:
    // `control` is borrowed and must outlive the button.
    explicit MasterPopUpButton(ExposureControl* control, QWidget* parent = nullptr);

    ExposureControl* control() const { return m_control; }
    // Buttons the panel disables stay disabled whatever the rule says.
    void setAllowed(bool allowed);

private:
    void refresh();

    ExposureControl* m_control;
    bool m_allowed = true;
};

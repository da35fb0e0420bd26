#pragma once

#include "widgets/LayerView.h"

#include <QList>

class MasterPopUpButton;
class PropertyPanelModel;
class QLabel;
class QLineEdit;
class QPushButton;

// The property panel: the camera's name, the nine exposure controls one per
// row, and the preset Save and Load buttons.
class MasterViewController : public LayerView {
    Q_OBJECT
public:
    explicit MasterViewController(QWidget* parent = nullptr);

    QString cameraName() const;
    void setCameraName(const QString& text);
    bool buttonsEnabled() const { return m_buttonsEnabled; }
    // Enables Load and Save; disabling also disables every control.
    void setButtonsEnabled(bool enabled);

    // Loads every row again from row 0.
    void reload();
    int reloadCount() const { return m_reloadCount; }
    // "NotificationPropertyRefresh": the get code in decimal text.
    void refreshProperty(const QString& getCode);

    PropertyPanelModel* model() const { return m_model; }
    MasterPopUpButton* button(int row) const { return m_buttons.value(row); }
    QString presetTitle() const;

    // The panel's preset steps without the file dialogs; the text of a
    // refused or failed one is shown as an alert by the dialog paths.
    QString savePresetTo(const QString& path);
    QString loadPresetFrom(const QString& path);

Q_SIGNALS:
    void reloaded();
    void loadFinished();

protected:
    void paintContent(QPainter& painter) override;

private:
    void saveProperties();
    void loadProperties();
    void alert(const QString& text);

    PropertyPanelModel* m_model;
    QLabel* m_cameraName;
    QLineEdit* m_presetTitle;
    QPushButton* m_load;
    QPushButton* m_save;
    QList<MasterPopUpButton*> m_buttons;
    bool m_buttonsEnabled = false;
    int m_reloadCount = 0;
};

#pragma once

#include "widgets/LayerView.h"

class QLabel;

// The property panel's place on the left of the main window until the panel
// itself arrives: the camera-name field the connection chain writes, and the
// enabled state its buttons will follow.
class PropertyPanelPlaceholder : public LayerView {
    Q_OBJECT
public:
    explicit PropertyPanelPlaceholder(QWidget* parent = nullptr);

    QString cameraName() const;
    void setCameraName(const QString& text);
    bool buttonsEnabled() const { return m_buttonsEnabled; }
    void setButtonsEnabled(bool enabled);

    // Re-reads what the panel shows.
    void reload();
    int reloadCount() const { return m_reloadCount; }

Q_SIGNALS:
    void reloaded();

private:
    QLabel* m_cameraName;
    QLabel* m_title;
    bool m_buttonsEnabled = false;
    int m_reloadCount = 0;
};

#pragma once

#include "session/SessionSettings.h"

#include <QDateTime>
#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SessionStore;

// The session sheet: the session's name, folder, naming template (with the
// next picture's name shown live as it is typed, or the template's error),
// the metadata written on arrival and the command run for each new file.
// "No Session" returns to the download folder and the camera's names.
class SessionSheet : public QDialog {
    Q_OBJECT
public:
    // `store` fills the names and the counters, and shows its current
    // session first; `camera`: the model shown in the preview.
    SessionSheet(SessionStore& store, const QString& camera, QWidget* parent = nullptr);

    // Shows `settings` (a session of the store, or a new one).
    void setSettings(const SessionSettings& settings);
    // What the fields say; an empty name for "No Session".
    SessionSettings settings() const;
    // Stands in for the clock of the preview's date, for tests.
    void setNow(std::function<QDateTime()> now);

    QComboBox* nameBox() const { return m_name; }
    QLineEdit* templateEdit() const { return m_template; }
    QLabel* previewLabel() const { return m_preview; }
    QPushButton* useButton() const { return m_use; }
    QPushButton* noSessionButton() const { return m_none; }

signals:
    // The user chose these settings (an empty name: no session).
    void chosen(const SessionSettings& settings);

private:
    void updatePreview();
    void chooseFolder();

    SessionStore& m_store;
    QString m_camera;
    std::function<QDateTime()> m_now = [] { return QDateTime::currentDateTime(); };
    QComboBox* m_name = nullptr;
    QLineEdit* m_folder = nullptr;
    QLineEdit* m_template = nullptr;
    QLabel* m_preview = nullptr;
    QLineEdit* m_creator = nullptr;
    QLineEdit* m_copyright = nullptr;
    QLineEdit* m_caption = nullptr;
    QLineEdit* m_keywords = nullptr;
    QCheckBox* m_intoJpeg = nullptr;
    QLineEdit* m_hook = nullptr;
    QPushButton* m_use = nullptr;
    QPushButton* m_none = nullptr;
};

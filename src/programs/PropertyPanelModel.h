#pragma once

#include "programs/ExposureControl.h"
#include "programs/PresetFormat.h"
#include "programs/ProgramLists.h"
#include "programs/PropertyLoadChain.h"
#include "storage/StorageError.h"

#include <QList>
#include <QObject>

// The property panel without widgets: nine exposure controls loaded by one
// chain, the refresh of single rows, and presets saved from and applied to
// the rows.
class PropertyPanelModel : public QObject {
    Q_OBJECT
public:
    explicit PropertyPanelModel(QObject* parent = nullptr);

    int rowCount() const { return int(m_controls.size()); }
    ExposureControl* control(int row) const { return m_controls.value(row); }
    const PropertyRowDefinition& definition(int row) const;
    PropertyLoadChain& chain() { return *m_chain; }

    // Loads every row again from row 0.
    void reload();
    // "NotificationPropertyRefresh": reloads the row of that get code.
    void refreshProperty(long getCode);
    // Disables every control.
    void disableAll();

    // The preset text of the rows' current indexes.
    QByteArray presetData() const;
    QStringList currentIndexes() const;
    // Writes the preset atomically. Refused (TransferFailed with the link's
    // error, no file touched) while a row's last read failed: its field would
    // be empty or stale, and loading the file would not give the camera back.
    StorageResult<QString> savePreset(const QString& path) const;
    // Reads a preset strictly against the rows' choices; a refused file
    // gives the reason and nothing is sent.
    PresetFormat::Parsed readPreset(const QByteArray& data) const;
    // Sends the rows that differ, one after another with a pause after each
    // reply, then reloads every row. False (nothing sent) while a preset is
    // being applied or for a refused preset.
    bool applyPreset(const PresetFormat::Parsed& preset);
    void setPresetPauseMs(int ms) { m_presetPauseMs = ms; }

Q_SIGNALS:
    void loadFinished();
    // The rows sent for a preset, once it was applied (before the reload).
    void presetApplied(const QList<int>& rowsSent, const QList<int>& rowsRefused);

private:
    void sendPresetRow(QList<int> rows, PresetFormat::Parsed preset, QList<int> sent,
                       QList<int> refused, RunToken::Ticket ticket);

    QList<ExposureControl*> m_controls;
    PropertyLoadChain* m_chain = nullptr;
    int m_presetPauseMs = 500;
    RunToken m_preset;
    bool m_applying = false;
};

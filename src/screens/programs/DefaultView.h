#pragma once

#include "base/RunToken.h"
#include "programs/ProgramLists.h"
#include "widgets/LayerView.h"

#include <QList>

class ExposureControl;
class MasterPopUpButton;
class QLabel;

// The quick menu over live view in the default program: up to three
// exposure controls chosen by the camera's shooting mode, loaded one after
// another with a short pause between them.
class DefaultView : public LayerView {
    Q_OBJECT
public:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 272;

    explicit DefaultView(QWidget* parent = nullptr);

    // Reads the entries of the current shooting mode again and loads the
    // controls; a reload while one runs restarts it.
    void reload();
    // Forgets the cached entries (the workspace does it when it toggles).
    void clearEntries() { m_entries.reset(); }
    QList<PropertyRowDefinition> quickMenuDatas();

    MasterPopUpButton* button(int i) const { return m_buttons.value(i); }
    QLabel* caption(int i) const { return m_captions.value(i); }
    ExposureControl* control(int i) const { return m_controls.value(i); }
    void setPauseMs(int ms) { m_pauseMs = ms; }

Q_SIGNALS:
    // The last control of a reload has answered.
    void loaded();

private:
    void refreshViews();
    void loadEntry(int i, const RunToken::Ticket& ticket);

    std::optional<QList<PropertyRowDefinition>> m_entries;
    QList<ExposureControl*> m_controls;
    QList<MasterPopUpButton*> m_buttons;
    QList<QLabel*> m_captions;
    RunToken m_loads;
    int m_pauseMs = 300;
};

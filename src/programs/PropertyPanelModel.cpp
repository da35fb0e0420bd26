/*
 * Binds the row definitions, one exposure control per row, the load chain and the preset format
 * together. Loading goes through the chain, which waits for each control's completion before the
 * next row. Applying a preset stops that chain, sends the differing rows one by one and ends with
 * a full reload, so the panel shows what the camera really took.
 */
#include "programs/PropertyPanelModel.h"

#include "link/table/CameraConfigModel.h"
#include "link/table/CommandNumbers.h"
#include "storage/AtomicFile.h"

#include <QFileInfo>
#include <QTimer>

PropertyPanelModel::PropertyPanelModel(QObject* parent)
    : QObject(parent) {
    const QList<PropertyRowDefinition>& rows = ProgramLists::cameraProperties();
    for (qsizetype i = 0; i < rows.size(); ++i)
        m_controls << new ExposureControl(this);
    m_chain = new PropertyLoadChain(
        int(rows.size()),
        [this](int row, PropertyLoadChain::RowDone done) {
            // The codes are worked out at each load, not at construction, because they depend on
            // the camera brand known at that moment. Passing done to the control is what lets the
            // chain advance.
            const PropertyRowDefinition& def = definition(row);
            const ExposureControlRule::Codes codes = ExposureControlRule::codesFor(
                def.label, def.getCode, def.setCode, CameraConfigModel::isNikon());
            m_controls[row]->load(codes.get, codes.set, def.label.trimmed(), std::move(done));
        },
        this);
    connect(m_chain, &PropertyLoadChain::finished, this, &PropertyPanelModel::loadFinished);
}

const PropertyRowDefinition& PropertyPanelModel::definition(int row) const {
    return ProgramLists::cameraProperties()[row];
}

void PropertyPanelModel::reload() {
    m_chain->start();
}

// The row numbers are fixed here and must match the order of ProgramLists::cameraProperties().
// Both ISO codes lead to row 3, whichever brand is connected, and other codes are ignored. The
// control is reloaded directly, outside the chain.
void PropertyPanelModel::refreshProperty(long getCode) {
    int row = -1;
    switch (getCode) {
    case CommandNumber::GetAperture:
        row = 2;
        break;
    case CommandNumber::GetShutterSpeed:
        row = 1;
        break;
    case CommandNumber::GetIso:
    case CommandNumber::GetNikonIso:
        row = 3;
        break;
    case CommandNumber::GetExposureCompensation:
        row = 4;
        break;
    default:
        return;
    }
    m_controls[row]->reload();
}

void PropertyPanelModel::disableAll() {
    // The chain is stopped first; otherwise it could go on to load further rows into controls just
    // disabled.
    m_chain->cancel();
    for (ExposureControl* control : m_controls)
        control->disable();
}

QStringList PropertyPanelModel::currentIndexes() const {
    QStringList indexes;
    for (const ExposureControl* control : m_controls)
        indexes << control->currentIndex();
    return indexes;
}

QByteArray PropertyPanelModel::presetData() const {
    return PresetFormat::write(currentIndexes());
}

StorageResult<QString> PropertyPanelModel::savePreset(const QString& path) const {
    // All rows are checked before anything is written, so one failed read leaves an existing file
    // untouched.
    for (int row = 0; row < rowCount(); ++row) {
        if (const OptionalError error = m_controls[row]->readError())
            return StorageResult<QString>::failure(
                {StorageError::Kind::TransferFailed,
                 QStringLiteral("the camera's %1 could not be read (%2)")
                     .arg(definition(row).label.trimmed(), error->text()),
                 error});
    }
    const QFileInfo info(path);
    return AtomicFile::write(info.absolutePath(), info.fileName(), presetData());
}

PresetFormat::Parsed PropertyPanelModel::readPreset(const QByteArray& data) const {
    PresetFormat::RowChoices choices;
    for (const ExposureControl* control : m_controls) {
        // An empty menu means the choices are unknown, which is passed as nothing so that the
        // reader refuses a value for that row. An empty list of choices would not say why.
        if (control->menu().items.isEmpty())
            choices << std::nullopt;
        else
            choices << control->validIndexes();
    }
    return PresetFormat::read(data, choices);
}

bool PropertyPanelModel::applyPreset(const PresetFormat::Parsed& preset) {
    if (!preset.ok() || m_applying)
        return false;
    m_applying = true;
    // Stops a running load so that its reads do not mix with the values being sent; the reload
    // after the last row makes up for it.
    m_chain->cancel();
    sendPresetRow(PresetFormat::rowsToSend(preset, currentIndexes()), preset, {}, {},
                  m_preset.begin());
    return true;
}

// Sends the first row of the list and calls itself with the rest after the reply and a pause. The
// lists travel by value, so each step owns its progress. For rows 1 and 3: send 1, pause, send 3,
// pause, then the empty list ends the run.
void PropertyPanelModel::sendPresetRow(QList<int> rows, PresetFormat::Parsed preset,
                                       QList<int> sent, QList<int> refused,
                                       RunToken::Ticket ticket) {
    if (!ticket.isCurrent())
        return;
    // When no row differs, this is reached straight from applyPreset, and presetApplied fires with
    // two empty lists before applyPreset returns.
    if (rows.isEmpty()) {
        m_applying = false;
        Q_EMIT presetApplied(sent, refused);
        reload();
        return;
    }
    const int row = rows.takeFirst();
    // rowsToSend lists only rows whose field is present, so the field can be dereferenced without
    // a check.
    m_controls[row]->setChoiceIndex(*preset.fields[row], [this, rows, preset, sent, refused, ticket,
                                                          row](bool accepted) {
        // A refused row is only recorded; the remaining rows are still sent.
        QList<int> nowSent = sent;
        QList<int> nowRefused = refused;
        (accepted ? nowSent : nowRefused) << row;
        QTimer::singleShot(m_presetPauseMs, this,
                           [=, this] { sendPresetRow(rows, preset, nowSent, nowRefused, ticket); });
    });
}

/*
 * Stacks one caption and pop-up button per row of the property model, between a name and preset
 * title above and the Load and Save buttons below. The model does the camera work; the panel
 * passes on reloads, single-property refreshes and preset files, and repeats the model's finish
 * signal to its own listeners and to the notification center. Mode changes and property refreshes
 * arrive through that center. m_buttonsEnabled gates reloads, so the owner has to enable the panel
 * before reload() loads anything.
 */
#include "screens/programs/MasterViewController.h"

#include "base/NotificationCenter.h"
#include "programs/PresetFolder.h"
#include "programs/PropertyPanelModel.h"
#include "screens/programs/MasterPopUpButton.h"
#include "widgets/SheetAlert.h"
#include "widgets/ZunoStyle.h"
#include "widgets/ZunoTexts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
Q_LOGGING_CATEGORY(lcPanel, "zuno.programs.panel")
} // namespace

MasterViewController::MasterViewController(QWidget* parent)
    : LayerView(ZunoStyle::backgroundColor(), parent)
    , m_model(new PropertyPanelModel(this)) {
    setObjectName(QStringLiteral("propertyPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 12, 10, 12);
    layout->setSpacing(4);

    // This text stands until setCameraName() replaces it.
    m_cameraName = new QLabel(ZunoTexts::localized("No ZUNO Remote"), this);
    m_cameraName->setObjectName(QStringLiteral("tfCameraName"));
    m_cameraName->setAlignment(Qt::AlignCenter);
    QFont nameFont = m_cameraName->font();
    nameFont.setBold(true);
    m_cameraName->setFont(nameFont);
    layout->addWidget(m_cameraName);

    m_presetTitle = new QLineEdit(this);
    m_presetTitle->setObjectName(QStringLiteral("propertieTitle"));
    m_presetTitle->setAlignment(Qt::AlignCenter);
    // Names the preset a save writes; empty until one is loaded or typed.
    m_presetTitle->setPlaceholderText(ZunoTexts::localized("Preset Name"));
    m_presetTitle->setAccessibleName(m_presetTitle->placeholderText());
    layout->addWidget(m_presetTitle);
    layout->addSpacing(6);

    // Buttons are appended in row order, so an index into m_buttons is also the model's row;
    // button(row) relies on that.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        auto* caption = new QLabel(ZunoTexts::localized(m_model->definition(row).label), this);
        caption->setStyleSheet(
            QStringLiteral("color: %1;").arg(ZunoStyle::secondaryTextColor().name()));
        layout->addWidget(caption);
        auto* button = new MasterPopUpButton(m_model->control(row), this);
        button->setObjectName(QStringLiteral("propertyRow%1").arg(row));
        // A reader says "Aperture, 5.6", not the value alone.
        caption->setBuddy(button);
        layout->addWidget(button);
        m_buttons << button;
    }
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    m_load = new QPushButton(ZunoTexts::localized("Load"), this);
    m_save = new QPushButton(ZunoTexts::localized("Save"), this);
    m_load->setObjectName(QStringLiteral("loadButton"));
    m_save->setObjectName(QStringLiteral("saveButton"));
    buttons->addWidget(m_load);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);
    connect(m_load, &QPushButton::clicked, this, &MasterViewController::loadProperties);
    connect(m_save, &QPushButton::clicked, this, &MasterViewController::saveProperties);
    // The panel's own signal goes out first, then the one for the whole application.
    connect(m_model, &PropertyPanelModel::loadFinished, this, [this] {
        Q_EMIT loadFinished();
        Q_EMIT NotificationCenter::sharedInstance()->ZUNOPROPERTIESLOADFINISHED();
    });
    // Both may be posted off the GUI thread: the context makes them queued.
    NotificationCenter* center = NotificationCenter::sharedInstance();
    // The reload waits 100 ms after the mode change. Changes are not merged: two of them within
    // that time give two reloads. The timer is tied to the panel and does not fire once the panel
    // is gone.
    connect(center, &NotificationCenter::NotificationModeChanged, this,
            [this] { QTimer::singleShot(100, this, &MasterViewController::reload); });
    connect(center, &NotificationCenter::NotificationPropertyRefresh, this,
            [this](const QString& getCode) {
                qCInfo(lcPanel).noquote() << "notification.object" + getCode;
                refreshProperty(getCode);
            });
    // Starts disabled, after the rows exist, so that the loop over the buttons reaches all of
    // them.
    setButtonsEnabled(false);
}

QString MasterViewController::cameraName() const {
    return m_cameraName->text();
}

void MasterViewController::setCameraName(const QString& text) {
    m_cameraName->setText(text);
}

// Enabling only lifts the block and loads nothing, so a reload() has to follow for fresh values.
// The flag is set first, because reload() reads it and a listener may call that in response.
void MasterViewController::setButtonsEnabled(bool enabled) {
    m_buttonsEnabled = enabled;
    m_load->setEnabled(enabled);
    m_save->setEnabled(enabled);
    for (MasterPopUpButton* button : m_buttons)
        button->setAllowed(enabled);
    // The buttons are blocked above; this also disables the controls behind them in the model.
    if (!enabled)
        m_model->disableAll();
}

// The count and reloaded() also go out while the panel is disabled, so they tell of requests, not
// of finished loads; loadFinished() tells of those.
void MasterViewController::reload() {
    ++m_reloadCount;
    Q_EMIT reloaded();
    if (m_buttonsEnabled)
        m_model->reload();
}

// The text must be a whole decimal number. "20487" asks the model for code 20487, while an empty
// text or one with a 0x prefix fails to convert and is dropped without a sign.
void MasterViewController::refreshProperty(const QString& getCode) {
    bool ok = false;
    const long code = getCode.toLong(&ok);
    if (ok)
        m_model->refreshProperty(code);
}

QString MasterViewController::presetTitle() const {
    return m_presetTitle->text();
}

// Returns an empty string on success and the text to show otherwise. On failure the title stays as
// it was.
QString MasterViewController::savePresetTo(const QString& path) {
    const StorageResult<QString> saved = m_model->savePreset(path);
    if (!saved.ok())
        return ZunoTexts::localized(QStringLiteral("Preset Save Failed"),
                                    {saved.error->description});
    // The title follows the path the model reports, not the one passed in. Only the last suffix is
    // cut, so "night.v2.ZUNO" becomes "night.v2".
    m_presetTitle->setText(QFileInfo(*saved.value).completeBaseName());
    return QString();
}

// Works in three steps, opening, parsing and applying, and the first that fails ends it with a
// text for the user. The title changes only after the last step, so it names a preset that was
// really applied.
QString MasterViewController::loadPresetFrom(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ZunoTexts::localized(QStringLiteral("Preset Refused"), {file.errorString()});
    const PresetFormat::Parsed preset = m_model->readPreset(file.readAll());
    // The order matters: a preset that did not parse never reaches applyPreset().
    if (!preset.ok() || !m_model->applyPreset(preset))
        return ZunoTexts::localized(QStringLiteral("Preset Refused"), {preset.problem});
    m_presetTitle->setText(QFileInfo(path).completeBaseName());
    return QString();
}

// Returns as soon as the dialog is open; the saving happens later in the fileSelected handler, and
// a cancelled dialog saves nothing.
void MasterViewController::saveProperties() {
    const QString folder = PresetFolder::folderForDialog();
    // With a title typed, the dialog proposes it inside the folder: "night" in /presets becomes
    // /presets/night. Without one it just opens the folder.
    auto* dialog = new QFileDialog(
        window(), QString(),
        m_presetTitle->text().isEmpty() ? folder : QDir(folder).filePath(m_presetTitle->text()),
        QStringLiteral("ZUNO (*.ZUNO);;* (*)"));
    // open() does not block, so the dialog must outlive this call; it is on the heap and deletes
    // itself when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // Added by the dialog when the typed name has no suffix.
    dialog->setDefaultSuffix(QString::fromLatin1(PresetFormat::kExtension));
    dialog->setLabelText(QFileDialog::LookIn,
                         QStringLiteral("Choose the path to save the ZUNORemote properties"));
    dialog->setWindowModality(Qt::WindowModal);
    // The folder is remembered before the save is tried, so the next dialog has it even when this
    // save fails.
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
        PresetFolder::remember(path);
        if (const QString problem = savePresetTo(path); !problem.isEmpty())
            alert(problem);
    });
    dialog->open();
}

// Like saving, this only opens the dialog; the file is read when one has been chosen.
void MasterViewController::loadProperties() {
    auto* dialog = new QFileDialog(window(), QString(), PresetFolder::folderForDialog(),
                                   QStringLiteral("ZUNO (*.ZUNO);;* (*)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Limits the choice to one file that exists, but it may still fail to open or parse, which
    // loadPresetFrom() reports.
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
        PresetFolder::remember(path);
        if (const QString problem = loadPresetFrom(path); !problem.isEmpty())
            alert(problem);
    });
    dialog->open();
}

void MasterViewController::alert(const QString& text) {
    SheetAlert::open(window(), this, QString(), text, QString(), ZunoTexts::localized("OK"),
                     QString(), {});
}

void MasterViewController::paintContent(QPainter& painter) {
    painter.setPen(QColor::fromRgbF(0.8f, 0.8f, 0.8f, 0.5f));
    // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size. For
    // a panel 200 wide the edge would fall on x = 200, outside it; taking 1 off puts it on 199.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

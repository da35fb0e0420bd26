/*
 * Builds the dialog that edits a session and converts its fields to SessionSettings and back.
 * setSettings() fills the fields, settings() reads them, and updatePreview() passes the result to
 * NamePreview and decides whether the session can be used. Picking or typing a stored name loads
 * that session into the fields. The sheet only reads from the store: the outcome leaves through
 * chosen(), with the settings or with an empty set for no session, just before the dialog closes.
 */
#include "screens/capture/SessionSheet.h"

#include "session/NamePreview.h"
#include "session/SessionStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* lineEdit(QWidget* parent, const QString& accessibleName,
                    const QString& placeholder = {}) {
    auto* edit = new QLineEdit(parent);
    edit->setAccessibleName(accessibleName);
    // A placeholder is only drawn: settings() reads an untouched field as empty text.
    edit->setPlaceholderText(placeholder);
    edit->setMinimumWidth(320);
    return edit;
}

// The command as the user typed it, split into the program and its fixed
// arguments the way a shell would quote them, but never given to a shell.
QString joinCommand(const QStringList& command) {
    QStringList quoted;
    // Follows the quoting of QProcess::splitCommand(), which settings() uses to read the field
    // back and which takes three quotes in a row as one literal quote. The piece /opt/my tool is
    // wrapped in plain quotes, and a quote inside a piece is tripled.
    for (const QString& piece : command)
        quoted << (piece.contains(u' ') || piece.contains(u'"') || piece.isEmpty()
                       ? u'"' + QString(piece).replace(u'"', QStringLiteral("\"\"\"")) + u'"'
                       : piece);
    return quoted.join(u' ');
}

} // namespace

SessionSheet::SessionSheet(SessionStore& store, const QString& camera, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_camera(camera) {
    setWindowTitle(QStringLiteral("Session"));
    setWindowModality(Qt::WindowModal);
    auto* form = new QFormLayout;
    m_name = new QComboBox(this);
    m_name->setEditable(true);
    m_name->setAccessibleName(QStringLiteral("Session name"));
    m_name->addItems(store.names());
    form->addRow(QStringLiteral("Session:"), m_name);

    auto* folderRow = new QHBoxLayout;
    m_folder =
        lineEdit(this, QStringLiteral("Session folder"), QStringLiteral("The download folder"));
    auto* chooseFolderButton = new QPushButton(QStringLiteral("Choose…"), this);
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(chooseFolderButton);
    form->addRow(QStringLiteral("Folder:"), folderRow);

    m_template =
        lineEdit(this, QStringLiteral("Name template"), QStringLiteral("The camera's names"));
    form->addRow(QStringLiteral("Names:"), m_template);
    m_preview = new QLabel(this);
    m_preview->setAccessibleName(QStringLiteral("Next name"));
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QStringLiteral("Next picture:"), m_preview);
    auto* tokens = new QLabel(
        QStringLiteral("{session} {date:yyyyMMdd} {time:HHmmss} {counter:4} {camera} {serial}\n"
                       "{original} {ext} {iso} {shutter} {aperture}; \"/\" makes a subfolder"),
        this);
    tokens->setEnabled(false);
    form->addRow(QString(), tokens);

    m_creator = lineEdit(this, QStringLiteral("Creator"));
    form->addRow(QStringLiteral("Creator:"), m_creator);
    m_copyright = lineEdit(this, QStringLiteral("Copyright"));
    form->addRow(QStringLiteral("Copyright:"), m_copyright);
    m_caption = lineEdit(this, QStringLiteral("Caption"));
    form->addRow(QStringLiteral("Caption:"), m_caption);
    m_keywords =
        lineEdit(this, QStringLiteral("Keywords"), QStringLiteral("studio, spring, look 4"));
    form->addRow(QStringLiteral("Keywords:"), m_keywords);
    m_intoJpeg = new QCheckBox(QStringLiteral("Also write them into JPEG files"), this);
    form->addRow(QString(), m_intoJpeg);
    m_hook = lineEdit(this, QStringLiteral("Command for each new file"),
                      QStringLiteral("/usr/local/bin/copy-to-server --fast"));
    m_hook->setToolTip(
        QStringLiteral("Run without a shell; the file and the session's values are in ZUNO_FILE, "
                       "ZUNO_SESSION, ZUNO_COUNTER, ZUNO_CAMERA and the other ZUNO_ variables."));
    form->addRow(QStringLiteral("Command:"), m_hook);

    auto* buttons = new QDialogButtonBox(this);
    // A button with the reset role triggers neither accepted() nor rejected() of the box, so its
    // own click handler below has to close the sheet.
    m_none = buttons->addButton(QStringLiteral("No Session"), QDialogButtonBox::ResetRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    m_use = buttons->addButton(QStringLiteral("Use Session"), QDialogButtonBox::AcceptRole);
    m_use->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(chooseFolderButton, &QPushButton::clicked, this, &SessionSheet::chooseFolder);
    connect(m_template, &QLineEdit::textChanged, this, &SessionSheet::updatePreview);
    // A stored name replaces the contents of all the other fields. An unknown one leaves them as
    // they are, so a new session starts from what the sheet shows.
    connect(m_name, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        if (const auto known = m_store.session(name))
            setSettings(*known);
        else
            updatePreview();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_use, &QPushButton::clicked, this, [this] {
        // Names are trimmed, so one made of blanks counts as empty too and the sheet stays open.
        if (settings().name.isEmpty())
            return;
        emit chosen(settings());
        accept();
    });
    connect(m_none, &QPushButton::clicked, this, [this] {
        emit chosen({});
        accept();
    });
    // Has to come after the widgets are made, since it writes to the fields and, through
    // updatePreview(), to the preview label and the accept button. Without a current session the
    // fields start from default settings.
    setSettings(store.session(store.current()).value_or(SessionSettings{}));
}

// The function must be callable: updatePreview() calls it right here, and an empty std::function
// would throw.
void SessionSheet::setNow(std::function<QDateTime()> now) {
    m_now = std::move(now);
    updatePreview();
}

void SessionSheet::setSettings(const SessionSettings& s) {
    // Setting the name would otherwise run the name handler, which for a stored name calls back
    // into this method. Only the combo box is silenced: a changed template still refreshes the
    // preview while later fields hold old values, and the call at the end settles it.
    const QSignalBlocker blocking(m_name);
    m_name->setCurrentText(s.name);
    m_folder->setText(s.folder);
    m_template->setText(s.nameTemplate);
    m_creator->setText(s.creator);
    m_copyright->setText(s.copyright);
    m_caption->setText(s.caption);
    m_keywords->setText(s.keywords.join(QStringLiteral(", ")));
    m_intoJpeg->setChecked(s.metadataIntoJpeg);
    m_hook->setText(joinCommand(s.hook));
    updatePreview();
}

SessionSettings SessionSheet::settings() const {
    SessionSettings s;
    s.name = m_name->currentText().trimmed();
    s.folder = m_folder->text().trimmed();
    // Kept exactly as typed, unlike the trimmed fields around it, so blanks at either end belong
    // to the template.
    s.nameTemplate = m_template->text();
    s.creator = m_creator->text().trimmed();
    s.copyright = m_copyright->text().trimmed();
    s.caption = m_caption->text().trimmed();
    // The text "studio, , look 4," gives two keywords, studio and look 4: the split drops the
    // empty end and the trimmed test drops the blank piece. Duplicates are kept.
    for (const QString& keyword : m_keywords->text().split(u',', Qt::SkipEmptyParts))
        if (!keyword.trimmed().isEmpty())
            s.keywords << keyword.trimmed();
    s.metadataIntoJpeg = m_intoJpeg->isChecked();
    // An empty field gives an empty list, so no command.
    s.hook = QProcess::splitCommand(m_hook->text());
    return s;
}

void SessionSheet::updatePreview() {
    const SessionSettings s = settings();
    // The counter is looked up under the trimmed name, the same one that chosen() hands out.
    const auto preview = NamePreview::of(s, m_store.counter(s.name), m_camera, m_now());
    const bool failed = !preview.error.isEmpty();
    m_preview->setText(failed ? preview.error : preview.name);
    m_preview->setStyleSheet(failed ? QStringLiteral("color: #d03030;") : QString());
    // A template that NamePreview reports an error for blocks the button just as a missing name
    // does; the label then shows the error in red in place of the name.
    m_use->setEnabled(!failed && !s.name.isEmpty());
}

void SessionSheet::chooseFolder() {
    auto* dialog = new QFileDialog(this, QStringLiteral("Session Folder"), m_folder->text());
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Cancelling sends no fileSelected(), so the folder in the field stays as it was.
    connect(dialog, &QFileDialog::fileSelected, m_folder, &QLineEdit::setText);
    // Returns at once instead of waiting for the choice, which is why the dialog lives on the heap
    // and deletes itself on closing.
    dialog->open();
}

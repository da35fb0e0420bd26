/*
 * Builds and fills one page for one file at a time. The widgets are made once in the constructor,
 * and after that only their contents change. setRemotePath() empties the page, shows the name and
 * the spinner and hands the entry to the loader; the loader's loaded signal hides the spinner,
 * refills the page through updateViews() and is passed on as pageLoaded. Picture and values are
 * read from the loader at that moment, and the page keeps only the entry and what its widgets
 * show.
 */
#include "screens/album/ExifView.h"

#include "library/ExifPageLoader.h"
#include "storage/CardEntry.h"
#include "widgets/SpinnerView.h"
#include "widgets/ZunoTexts.h"

#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
const QColor kPageColor(33, 42, 49);
constexpr int kSpinnerExtent = 150;
} // namespace

ExifView::ExifView(ZUNOFileManager& files, QWidget* parent)
    : QWidget(parent)
    , m_loader(new ExifPageLoader(files, kPictureSize, this)) {
    setObjectName(QStringLiteral("exifView"));
    setFixedSize(kPageSize);
    setAutoFillBackground(true);
    QPalette page = palette();
    page.setColor(QPalette::Window, kPageColor);
    // The text box inherits this palette and paints its background with Base, so both roles need
    // the same colour for it to blend into the page.
    page.setColor(QPalette::Base, kPageColor);
    setPalette(page);

    auto* layout = new QVBoxLayout(this);
    // The side margins and the picture fill the width exactly: 12 + 376 + 12 = 400. The top margin
    // is kPictureTop because ExifWindowController works out the height of its arrows from the same
    // constant.
    layout->setContentsMargins(12, kPictureTop, 12, 12);
    layout->setSpacing(10);
    m_imageView = new QLabel(this);
    m_imageView->setObjectName(QStringLiteral("imageView"));
    m_imageView->setFixedSize(kPictureSize);
    m_imageView->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_imageView, 0, Qt::AlignHCenter);
    m_fileNameLabel = new QLabel(this);
    m_fileNameLabel->setObjectName(QStringLiteral("fileNameLabel"));
    m_fileNameLabel->setAlignment(Qt::AlignCenter);
    // A box name is shown as it stands, never read as markup.
    m_fileNameLabel->setTextFormat(Qt::PlainText);
    m_fileNameLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = m_fileNameLabel->font();
    bold.setBold(true);
    m_fileNameLabel->setFont(bold);
    layout->addWidget(m_fileNameLabel);
    m_noDataLabel = new QLabel(this);
    m_noDataLabel->setObjectName(QStringLiteral("noDataLabel"));
    m_noDataLabel->setAlignment(Qt::AlignCenter);
    m_noDataLabel->setWordWrap(true);
    m_noDataLabel->hide();
    layout->addWidget(m_noDataLabel);

    auto* values = new QGridLayout;
    values->setHorizontalSpacing(14);
    values->setVerticalSpacing(4);
    const char* const titles[] = {"Camera",         "Exif Date", "Aperture",     "Exposure Time",
                                  "Exposure Comp.", "Flash",     "Focal Length", "ISO"};
    const char* const names[] = {"deviceLabel",       "dateLabel",         "apertureLabel",
                                 "exposureTimeLabel", "exposureCompLabel", "flashLabel",
                                 "focalLengthLabel",  "isoLabel"};
    // The three arrays run in parallel: row 0 joins the title "Camera", the object name
    // "deviceLabel" and m_deviceLabel. The entries are addresses of the members, so the loop can
    // store each new label in its field. A new row needs an entry in each array and a higher loop
    // bound.
    QLabel** const labels[] = {&m_deviceLabel,       &m_dateLabel,         &m_apertureLabel,
                               &m_exposureTimeLabel, &m_exposureCompLabel, &m_flashLabel,
                               &m_focalLengthLabel,  &m_isoLabel};
    for (int row = 0; row < 8; ++row) {
        auto* title = new QLabel(ZunoTexts::localized(titles[row]), this);
        title->setStyleSheet(QStringLiteral("color: #8FA0AD;"));
        *labels[row] = new QLabel(this);
        (*labels[row])->setObjectName(QString::fromLatin1(names[row]));
        (*labels[row])->setTextInteractionFlags(Qt::TextSelectableByMouse);
        values->addWidget(title, row, 0, Qt::AlignRight);
        values->addWidget(*labels[row], row, 1);
    }
    values->setColumnStretch(1, 1);
    layout->addLayout(values);

    m_exifText = new QPlainTextEdit(this);
    m_exifText->setObjectName(QStringLiteral("exifText"));
    m_exifText->setAccessibleName(ZunoTexts::localized("EXIF Text Name"));
    m_exifText->setReadOnly(true);
    m_exifText->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_exifText, 1);

    m_spinner = new SpinnerView(this);
    m_spinner->setObjectName(QStringLiteral("exifSpinner"));
    m_spinner->resize(kSpinnerExtent, kSpinnerExtent);
    m_spinner->hide();

    connect(m_loader, &ExifPageLoader::loaded, this, [this](const QString& entry) {
        // The page is complete before pageLoaded goes out, so a receiver that calls valueText() or
        // hasPicture() reads the new file's contents.
        m_spinner->hide();
        updateViews();
        emit pageLoaded(entry);
    });
    clearPage();
}

void ExifView::setRemotePath(const QString& entry) {
    m_remotePath = entry;
    clearPage();
    // The name is known before anything is fetched.
    m_fileNameLabel->setText(CardEntry::fromBox(entry).fileName());
    m_spinner->show();
    m_spinner->raise();
    // Started last, so a loaded signal can only come after the spinner is up and will hide it
    // again.
    m_loader->load(entry);
}

bool ExifView::isLoading() const {
    return m_loader->isRunning();
}

// Leaves the file name and the spinner alone: updateViews() also comes through here, and the name
// set by setRemotePath() has to survive that.
void ExifView::clearPage() {
    m_imageView->clear();
    m_noDataLabel->hide();
    for (QLabel* label : {m_deviceLabel, m_dateLabel, m_apertureLabel, m_exposureTimeLabel,
                          m_exposureCompLabel, m_flashLabel, m_focalLengthLabel, m_isoLabel})
        label->clear();
    m_exifText->clear();
}

void ExifView::updateViews() {
    clearPage();
    // Decoded to the page's size on the worker.
    if (!m_loader->picture().isNull())
        m_imageView->setPixmap(QPixmap::fromImage(m_loader->picture()));
    const auto& values = m_loader->values();
    const QString noData = ZunoTexts::localized("EXIF No Data");
    // A value that is absent and one that is present but empty both come out as the "no data"
    // text.
    const auto show = [&noData](QLabel* label, const std::optional<QString>& value) {
        label->setText(value && !value->isEmpty() ? *value : noData);
    };
    // The picture is handled separately above, so a page can show a picture and still have no
    // values. The notice tells a failed fetch from a file without EXIF data; the text box stays
    // empty from clearPage().
    if (!values) {
        m_noDataLabel->setText(m_loader->fetchFailed() ? ZunoTexts::localized("EXIF Fetch Failed")
                                                       : ZunoTexts::localized("EXIF No Data Page"));
        m_noDataLabel->show();
        for (QLabel* label : {m_deviceLabel, m_dateLabel, m_apertureLabel, m_exposureTimeLabel,
                              m_exposureCompLabel, m_flashLabel, m_focalLengthLabel, m_isoLabel})
            label->setText(noData);
        return;
    }
    show(m_deviceLabel, values->device);
    show(m_dateLabel, values->date);
    show(m_apertureLabel, values->aperture);
    show(m_exposureTimeLabel, values->exposureTime);
    show(m_exposureCompLabel, values->exposureComp);
    show(m_flashLabel, values->flash);
    show(m_focalLengthLabel, values->focalLength);
    show(m_isoLabel, values->iso);
    m_exifText->setPlainText(values->exifText);
}

// Looks labels up by the object names given in the constructor, such as "isoLabel". An unknown
// name gives an empty string.
QString ExifView::valueText(const QString& name) const {
    const auto* label = findChild<QLabel*>(name);
    return label ? label->text() : QString();
}

bool ExifView::hasPicture() const {
    return !m_imageView->pixmap().isNull();
}

QString ExifView::exifText() const {
    return m_exifText->toPlainText();
}

QString ExifView::fileNameText() const {
    return m_fileNameLabel->text();
}

// Asks for the label's own hidden flag, since isVisible() would also be false whenever the window
// around the page is not shown.
bool ExifView::showsNoData() const {
    return !m_noDataLabel->isHidden();
}

// Centres the spinner, which lies outside the layout: on a 400 × 700 page its 150 × 150 square
// starts at (125, 275). Qt holds back the resize event of a hidden widget until it is shown, so
// m_spinner exists by the first call.
void ExifView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    QRect spinner(QPoint(), m_spinner->size());
    spinner.moveCenter(rect().center());
    m_spinner->setGeometry(spinner);
}

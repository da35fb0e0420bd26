#pragma once

#include <QString>
#include <QWidget>

class ExifPageLoader;
class QLabel;
class QPlainTextEdit;
class SpinnerView;
class ZUNOFileManager;

// One page of the EXIF window, 400 × 700: the picture, the file's name,
// eight labelled values and the text of all TIFF entries. Every new file starts from a
// cleared page; what is missing says "No data", so a page never shows
// another file's picture or values.
class ExifView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kPageSize{400, 700};
    static constexpr int kPictureTop = 12;
    static constexpr QSize kPictureSize{376, 250};

    ExifView(ZUNOFileManager& files, QWidget* parent = nullptr);

    // Starts loading; a fetch for the previous file still on its way is
    // dropped.
    void setRemotePath(const QString& entry);
    const QString& remotePath() const { return m_remotePath; }
    bool isLoading() const;

    // For tests: what the page shows.
    QString valueText(const QString& name) const;
    bool hasPicture() const;
    QString exifText() const;
    bool showsNoData() const;
    QString fileNameText() const;

signals:
    void pageLoaded(const QString& entry);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void clearPage();
    void updateViews();

    ExifPageLoader* m_loader;
    QString m_remotePath;
    QLabel* m_imageView;
    QLabel* m_fileNameLabel;
    QLabel* m_noDataLabel;
    QLabel* m_deviceLabel;
    QLabel* m_dateLabel;
    QLabel* m_apertureLabel;
    QLabel* m_exposureTimeLabel;
    QLabel* m_exposureCompLabel;
    QLabel* m_flashLabel;
    QLabel* m_focalLengthLabel;
    QLabel* m_isoLabel;
    QPlainTextEdit* m_exifText;
    SpinnerView* m_spinner;
};

#pragma once

#include "library/AlbumBrowser.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

class AlbumDeleteChain;
class AlbumDownloadChain;
class AlbumGridModel;
class AlbumListingChain;
class AlbumThumbnailChain;
class AlbumTransferChain;
class ExifWindowController;
class QCheckBox;
class QComboBox;
class QLabel;
class QListView;
class QMessageBox;
class QPushButton;
class SpinnerView;
class ZUNOFileManager;

// The album pane: the card's files as a grid of thumbnails with the type
// filter, select-all and the EXIF, viewer, download and delete buttons. It
// holds widgets only: what is listed, shown and selected is AlbumBrowser's,
// and every exchange with the box is one of the chains.
//
// Keyboard: Ctrl+A selects every shown file, Delete deletes the selection
// (after a confirmation naming every file that will go), Enter opens the
// selection in the viewer; a double-click opens one file.
class AlbumViewController : public QWidget {
    Q_OBJECT
public:
    explicit AlbumViewController(QWidget* parent = nullptr);
    ~AlbumViewController() override;

    // Opens files (photo-cache paths) in the system's picture viewer; tests
    // put a recorder here.
    using ViewerOpener = std::function<void(const QStringList& paths)>;
    void setViewerOpener(ViewerOpener opener) { m_viewerOpener = std::move(opener); }

    const AlbumBrowser& browser() const { return m_browser; }
    QListView* grid() const { return m_grid; }
    AlbumGridModel* gridModel() const { return m_model; }
    ExifWindowController* exifWindow() const;
    bool isListing() const;
    bool isTransferring() const;
    const AlbumThumbnailChain* thumbnailChain() const { return m_thumbnails; }
    const AlbumDownloadChain* downloadChain() const;
    const AlbumTransferChain* deleteChain() const;

    // Actions of the controls.
    void reloadCameraLayout();
    void changeImageTypeValue(int tag);
    void selectAllButtonClickAction(bool on);
    void exifButtonClickAction();
    void photoBrowserClickAction();
    void downLoadButtonClickAtion();
    void deleteButtonClickAction();
    void cancelTransferAction();
    // Toggles the mark of a cell, as Ctrl+click does. A plain click selects
    // only the clicked cell, Shift+click extends (the view's own rules).
    void didClickItem(const QString& entry);
    // Downloads one file (when needed) and opens it in the viewer.
    void openInViewer(const QString& entry);
    void exifWindowWillClose();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void listed(const QStringList& lines, bool failed, const QString& failure);
    void showLines(const QStringList& lines);
    void redraw();
    void checkButtonState();
    // The grid's selection model is what the user chose; the browser
    // follows it, and shows its own changes (select-all, filter, a new
    // listing) in it.
    void viewSelectionChanged();
    void showSelectionInView();
    void startDownload(const QStringList& entries, bool thenOpen);
    void runStarted(AlbumTransferChain* chain);
    void runProgressed(int number, int count);
    void bytesProgressed(qint64 received, qint64 total);
    void runEnded();
    void downloadFinished(bool stopped);
    // What a cancelled download saved and what it did not.
    void reportCancelledDownload();
    void deleteEnded(bool stopped, const QString& failedFile, const QString& reason);
    void showAlert(const QString& message, const QString& informative, const QString& button,
                   const QString& objectName);
    void placeOverlays();
    void updateBusy();
    static QString shownName(const QString& line);

    ZUNOFileManager& m_files;
    AlbumBrowser m_browser;
    AlbumGridModel* m_model = nullptr;
    AlbumListingChain* m_listing = nullptr;
    AlbumThumbnailChain* m_thumbnails = nullptr;
    AlbumDownloadChain* m_download = nullptr;
    AlbumDeleteChain* m_delete = nullptr;

    QComboBox* m_typeFilter = nullptr;
    QCheckBox* m_selectAll = nullptr;
    QPushButton* m_exifButton = nullptr;
    QPushButton* m_viewerButton = nullptr;
    QPushButton* m_downloadButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QWidget* m_progressBar = nullptr;
    QLabel* m_progressLabel = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QLabel* m_statusLabel = nullptr;
    QListView* m_grid = nullptr;
    QLabel* m_placeholder = nullptr;
    SpinnerView* m_spinner = nullptr;

    QPointer<ExifWindowController> m_windowControl;
    QPointer<QMessageBox> m_alert;
    ViewerOpener m_viewerOpener;
    QStringList m_openAfterDownload; // the viewer's files, while its download runs
    bool m_photoBrowserButtonClicked = false;
    int m_runNumber = 0; // the file in hand, of m_runCount
    int m_runCount = 0;
    QElapsedTimer m_fileTimer;      // since the file in hand was asked for
    bool m_listingDeferred = false; // a notification arrived during a delete run
    bool m_descend = true;
    bool m_showingSelection = false; // the browser's selection is being shown in the view
};

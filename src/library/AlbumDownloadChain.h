#pragma once

#include "library/AlbumTransferChain.h"

#include <memory>

class TransferControl;

// Brings each entry's full-size file over (1013): into the download folder,
// or into the photo cache for a picture only looked at; either from the
// photo cache when it is there. The file under way can be given up at once.
class AlbumDownloadChain : public AlbumTransferChain {
    Q_OBJECT
public:
    enum class Destination { DownloadFolder, PhotoCache };

    using AlbumTransferChain::AlbumTransferChain;

    void start(const QStringList& entries, Destination destination = Destination::DownloadFolder);
    Destination destination() const { return m_destination; }
    // Ends the run now: the transfer under way is cut off (its temporary file
    // goes), nothing further is sent, and the run finishes as stopped.
    void cancelNow();

signals:
    // Bytes of the file in hand so far, of `total` (-1: not announced);
    // from about a mebibyte on.
    void bytesProgressed(qint64 received, qint64 total);

protected:
    void transfer(const QString& entry, Done done) override;

private:
    Destination m_destination = Destination::DownloadFolder;
    std::shared_ptr<TransferControl> m_control; // of the file in hand
    bool m_cancelled = false;
};

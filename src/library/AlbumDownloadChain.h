#pragma once

#include "library/AlbumTransferChain.h"

// Saves each entry's full-size file into the download folder, from the
// photo cache when it is there, otherwise from the card (1013).
class AlbumDownloadChain : public AlbumTransferChain {
    Q_OBJECT
public:
    using AlbumTransferChain::AlbumTransferChain;

protected:
    void transfer(const QString& entry, Done done) override;
};

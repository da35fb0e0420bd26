#pragma once

#include "library/AlbumChain.h"

#include <QStringList>

// The card's file list (1038). A new start overtakes a listing still on its
// way: only the latest one reports.
class AlbumListingChain : public AlbumChain {
    Q_OBJECT
public:
    using AlbumChain::AlbumChain;

    void start();

signals:
    // The lines as the box sent them; none (and `failed`, with the link's
    // text for what happened) when it did not.
    void listed(const QStringList& lines, bool failed, const QString& failure);
};

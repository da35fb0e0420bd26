#pragma once

#include "storage/Capture.h"

#include <QListWidget>

// The strip of captured pictures under the shutter bar, newest as the
// catalogue orders them; a click on one asks for its review.
class ReviewStrip : public QListWidget {
    Q_OBJECT
public:
    explicit ReviewStrip(QWidget* parent = nullptr);

    // Rebuilds the strip from `captures`; a file without a readable picture
    // shows the no-image icon.
    void reload(const QList<Capture>& captures);

signals:
    // The box's name of the capture clicked.
    void entryChosen(const QString& entry);
};

#pragma once

#include <QByteArray>
#include <QStringList>

// The event fetch's reply: one line per new card file, "key,entry". A line of
// three fields carries an entry that itself holds a comma; other lines are
// skipped. Entries are data from the box, never local paths.
class CameraEventListParse {
public:
    static QStringList parse(const QByteArray& body);
};

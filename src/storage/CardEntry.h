#pragma once

#include "storage/StorageError.h"

#include <QString>

// A file entry as the box reported it ("/DCIM/100CANON/IMG_0001.JPG" or
// "1234,/DCIM/100CANON/IMG_0001.JPG"), taken apart once where it comes in.
// Every part is the box's text, unchecked, except localName: the card file
// name made safe for this computer (SafeFileName), or why it cannot be.
class CardEntry {
public:
    static CardEntry fromBox(const QString& entry);

    // Unchanged: what the box is asked for, and the catalogue's key.
    const QString& entry() const { return m_entry; }
    // The card path: the second comma piece, or the whole entry.
    const QString& remotePath() const { return m_remotePath; }
    // The first comma piece when there are two or more; empty otherwise.
    const QString& key() const { return m_key; }
    // The card file name: the text after the entry's last "/".
    const QString& fileName() const { return m_fileName; }
    // "key,fileName", or the file name without a key.
    QString photoName() const;
    // The photo name; a MOV or MP4 entry's thumbnail is a ".JPG".
    QString thumbName() const;
    const StorageResult<QString>& localName() const { return m_localName; }

private:
    CardEntry() = default;

    QString m_entry;
    QString m_remotePath;
    QString m_key;
    QString m_fileName;
    StorageResult<QString> m_localName;
};

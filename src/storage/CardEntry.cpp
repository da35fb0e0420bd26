#include "storage/CardEntry.h"

#include "storage/SafeFileName.h"

#include <QStringList>

namespace {

// The extension of a name, without the dot; none for a name that starts
// with its only dot.
QString extensionOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.mid(dot + 1) : QString();
}

} // namespace

CardEntry CardEntry::fromBox(const QString& entry) {
    CardEntry parsed;
    parsed.m_entry = entry;
    const QStringList pieces = entry.split(u',');
    if (pieces.size() >= 2) {
        parsed.m_key = pieces.at(0);
        parsed.m_remotePath = pieces.at(1);
    } else {
        parsed.m_remotePath = entry;
    }
    parsed.m_fileName = entry.mid(entry.lastIndexOf(u'/') + 1);
    parsed.m_localName = SafeFileName::make(parsed.m_fileName);
    return parsed;
}

QString CardEntry::photoName() const {
    // An entry with a comma has a key, even an empty one.
    return m_entry.contains(u',') ? QStringLiteral("%1,%2").arg(m_key, m_fileName) : m_fileName;
}

QString CardEntry::thumbName() const {
    const QString name = photoName();
    const QString ext = extensionOf(m_fileName).toUpper();
    if (ext != QLatin1String("MOV") && ext != QLatin1String("MP4"))
        return name;
    return name.left(name.size() - ext.size() - 1) + QStringLiteral(".JPG");
}

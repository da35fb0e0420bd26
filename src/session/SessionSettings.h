#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// A tethered session's remembered settings. Empty texts mean "as without a
// session": no folder is the download folder, no template the camera's names.
struct SessionSettings {
    QString name;
    QString folder;
    QString nameTemplate;
    QString creator;
    QString copyright;
    QString caption;
    QStringList keywords;
    bool metadataIntoJpeg = false;
    // The command run for each new file: the program, then its fixed
    // arguments; empty for none.
    QStringList hook;

    QVariantMap toMap() const;
    static SessionSettings fromMap(const QString& name, const QVariantMap& map);
    bool hasMetadata() const {
        return !creator.isEmpty() || !copyright.isEmpty() || !caption.isEmpty() ||
               !keywords.isEmpty();
    }
    bool operator==(const SessionSettings&) const = default;
};

Q_DECLARE_METATYPE(SessionSettings)

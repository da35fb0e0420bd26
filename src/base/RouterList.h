#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <optional>

// Edits of the stored list of Wi-Fi networks the box has been given, as pure
// functions from the old list to the new one. Elements are network records
// (maps keyed by PreferenceKeys::kSaveRouter...Key); anything else in the list
// is carried along untouched and never matches a name.
class RouterList {
public:
    RouterList() = delete;

    // Every record with this name moves to the end with the new security
    // type, keeping its confirmed flag (false when it had none); a password
    // given now supersedes a password still kept in the record. Without such
    // a record a new unconfirmed one is appended.
    static QVariantList added(const QVariantList& list, const QString& name, qint64 encryptionen,
                              bool passwordGiven);
    // Every record with this name moves to the end, marked confirmed.
    static QVariantList saved(const QVariantList& list, const QString& name);
    // Without the first record with this name.
    static QVariantList removed(const QVariantList& list, const QString& name);
    // Without the records that are not confirmed.
    static QVariantList withoutUnconfirmed(const QVariantList& list);

    static std::optional<QVariantMap> first(const QVariantList& list, const QString& name);
    static bool contains(const QVariantList& list, const QString& name);
    // Names of the records in `before` of which no record is left in `after`.
    static QStringList namesGone(const QVariantList& before, const QVariantList& after);

    // (name, password) of the first record of each name that still keeps a
    // password in the list itself, as older builds stored it.
    static QList<QPair<QString, QString>> legacyPasswords(const QVariantList& list);
    // Without the kept password in the records of this name that keep exactly
    // this one.
    static QVariantList withoutLegacyPassword(const QVariantList& list, const QString& name,
                                              const QString& password);

    static bool isRecordOf(const QVariant& element, const QString& name);
    static bool isConfirmed(const QVariantMap& record);
};

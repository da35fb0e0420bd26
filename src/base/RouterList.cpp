/*
 * Computes edits of the stored network list by value: an edit takes a list and returns a changed
 * copy, and writing it back is left to the caller. A map counts as a record and is matched by the
 * text under its SSID key; elements of another kind stay in the list. Adding and confirming go
 * through split(), which lets them put the matching records last, while removal and filtering keep
 * the order. Names may occur more than once, so lookup and removal settle on the earliest record.
 */
#include "base/RouterList.h"

#include "base/PreferenceKeys.h"
#include "base/PreferenceValue.h"

#include <QSet>

namespace {

const QString ssidKey = QString::fromLatin1(PreferenceKeys::kSaveRouterSSIDKey);
const QString encryptionenKey = QString::fromLatin1(PreferenceKeys::kSaveRouterEncryptionenKey);
const QString saveKey = QString::fromLatin1(PreferenceKeys::kSaveRouterSaveKey);
const QString passwordKey = QString::fromLatin1(PreferenceKeys::kSaveRouterPasswordKey);

bool isRecord(const QVariant& element) {
    return element.typeId() == QMetaType::QVariantMap;
}

// The list split into the records of `name`, in order, and everything else.
struct Split {
    QVariantList others;
    QList<QVariantMap> matching;
};

// Order is kept inside both parts, so a caller that appends `matching` to `others` moves the
// records to the end. For names A, B, A and the name A, `others` holds B and `matching` both As,
// which gives B, A, A.
Split split(const QVariantList& list, const QString& name) {
    Split parts;
    for (const QVariant& element : list) {
        if (RouterList::isRecordOf(element, name))
            parts.matching.append(element.toMap());
        else
            parts.others.append(element);
    }
    return parts;
}

// Duplicates collapse into one name, and a record without an SSID entry counts under the empty
// name.
QSet<QString> recordNames(const QVariantList& list) {
    QSet<QString> names;
    for (const QVariant& element : list)
        if (isRecord(element))
            names.insert(element.toMap().value(ssidKey).toString());
    return names;
}

} // namespace

bool RouterList::isRecordOf(const QVariant& element, const QString& name) {
    // A missing SSID entry reads as an empty string, so such a record matches the empty name. The
    // kind is tested first because other elements must not match at all.
    return isRecord(element) && element.toMap().value(ssidKey).toString() == name;
}

bool RouterList::isConfirmed(const QVariantMap& record) {
    // The flag can come back from the store as text, hence the reading through PreferenceValue.
    return PreferenceValue::toBool(record.value(saveKey));
}

QVariantList RouterList::added(const QVariantList& list, const QString& name, qint64 encryptionen,
                               bool passwordGiven) {
    Split parts = split(list, name);
    if (parts.matching.isEmpty()) {
        parts.matching.append(
            QVariantMap{{ssidKey, name}, {encryptionenKey, encryptionen}, {saveKey, false}});
    } else {
        for (QVariantMap& record : parts.matching) {
            // Without a new password the old one stays in the record, where
            // ZUNODefaults::routerPassword() still finds it.
            if (passwordGiven)
                record.remove(passwordKey);
            record.insert(encryptionenKey, encryptionen);
            // Stores the flag as a real boolean again: a text "true" becomes true, a missing flag
            // false.
            record.insert(saveKey, isConfirmed(record));
        }
    }
    for (const QVariantMap& record : std::as_const(parts.matching))
        parts.others.append(record);
    return parts.others;
}

QVariantList RouterList::saved(const QVariantList& list, const QString& name) {
    Split parts = split(list, name);
    for (QVariantMap& record : parts.matching) {
        record.insert(saveKey, true);
        parts.others.append(record);
    }
    return parts.others;
}

QVariantList RouterList::removed(const QVariantList& list, const QString& name) {
    QVariantList result = list;
    for (qsizetype i = 0; i < result.size(); ++i) {
        if (isRecordOf(result.at(i), name)) {
            result.removeAt(i);
            // Later duplicates stay, so a name with two records is still in the list after one
            // call.
            break;
        }
    }
    return result;
}

QVariantList RouterList::withoutUnconfirmed(const QVariantList& list) {
    QVariantList result;
    for (const QVariant& element : list)
        if (!isRecord(element) || isConfirmed(element.toMap()))
            result.append(element);
    return result;
}

std::optional<QVariantMap> RouterList::first(const QVariantList& list, const QString& name) {
    for (const QVariant& element : list)
        if (isRecordOf(element, name))
            return element.toMap();
    return std::nullopt;
}

bool RouterList::contains(const QVariantList& list, const QString& name) {
    return first(list, name).has_value();
}

QStringList RouterList::namesGone(const QVariantList& before, const QVariantList& after) {
    const QSet<QString> left = recordNames(after);
    QStringList gone;
    // A set has no defined order, so callers can't rely on the order of the names returned.
    for (const QString& name : recordNames(before))
        if (!left.contains(name))
            gone.append(name);
    return gone;
}

QList<QPair<QString, QString>> RouterList::legacyPasswords(const QVariantList& list) {
    QList<QPair<QString, QString>> found;
    QSet<QString> seen;
    for (const QVariant& element : list) {
        if (!isRecord(element))
            continue;
        const QVariantMap record = element.toMap();
        const QString name = record.value(ssidKey).toString();
        if (seen.contains(name))
            continue;
        // Marked before the password is looked for: the earliest record decides for its name, the
        // same one that first() returns.
        seen.insert(name);
        if (record.contains(passwordKey))
            found.append({name, record.value(passwordKey).toString()});
    }
    return found;
}

QVariantList RouterList::withoutLegacyPassword(const QVariantList& list, const QString& name,
                                               const QString& password) {
    QVariantList result;
    for (const QVariant& element : list) {
        if (isRecordOf(element, name)) {
            QVariantMap record = element.toMap();
            // The exact comparison protects a password that changed in the meantime: if "old" was
            // moved away but the record now keeps "new", the record stays as it is.
            if (record.contains(passwordKey) && record.value(passwordKey).toString() == password) {
                record.remove(passwordKey);
                result.append(record);
                continue;
            }
        }
        result.append(element);
    }
    return result;
}

/*
 * Keeps sessions, the current session's name and the release counters in a per-user QSettings
 * store. The public calls go through value() and setValue(), which open a store of their own each
 * time and hold nothing between calls. A list entry names the known sessions, since the encoded
 * keys are not searched for them.
 */
#include "session/SessionStore.h"

#include "base/ZUNODefaults.h"

#include <QSettings>
#include <QUrl>
#include <utility>

namespace {

constexpr auto kListKey = "ZUNOSessions";
constexpr auto kCurrentKey = "ZUNOCurrentSession";

// A session's name is the user's text: kept out of the store's own key
// syntax ("/" makes groups there).
QString keyOf(const char* prefix, const QString& name) {
    // The extra characters include ".", which percent encoding would otherwise leave alone:
    // "a/b.c" becomes "a%2Fb%2Ec".
    return QString::fromLatin1(prefix) +
           QString::fromLatin1(QUrl::toPercentEncoding(name, {}, "/\\.="));
}

} // namespace

SessionStore::SessionStore(QString application)
    : m_application(std::move(application)) {}

QVariant SessionStore::value(const QString& key) const {
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope,
                          QString::fromLatin1(ZUNODefaults::kOrganizationName), m_application);
    return store.value(key);
}

bool SessionStore::setValue(const QVariant& value, const QString& key) {
    QSettings store(QSettings::NativeFormat, QSettings::UserScope,
                    QString::fromLatin1(ZUNODefaults::kOrganizationName), m_application);
    // An invalid value means removal, which is how setCurrent() clears the current session.
    if (value.isValid())
        store.setValue(key, value);
    else
        store.remove(key);
    // Without sync() the write could still be pending, and status() would not yet tell of its
    // failure.
    store.sync();
    return store.status() == QSettings::NoError;
}

std::optional<SessionSettings> SessionStore::session(const QString& name) const {
    const QVariant stored = value(keyOf("ZUNOSession.", name));
    if (!stored.isValid())
        return std::nullopt;
    return SessionSettings::fromMap(name, stored.toMap());
}

bool SessionStore::save(const SessionSettings& settings) {
    QStringList known = names();
    // The name joins the list once, at its first save; later saves only replace the settings
    // entry.
    if (!known.contains(settings.name)) {
        known << settings.name;
        setValue(known, QString::fromLatin1(kListKey));
    }
    return setValue(settings.toMap(), keyOf("ZUNOSession.", settings.name));
}

QStringList SessionStore::names() const {
    return value(QString::fromLatin1(kListKey)).toStringList();
}

QString SessionStore::current() const {
    return value(QString::fromLatin1(kCurrentKey)).toString();
}

bool SessionStore::setCurrent(const QString& name) {
    return setValue(name.isEmpty() ? QVariant() : QVariant(name), QString::fromLatin1(kCurrentKey));
}

qint64 SessionStore::counter(const QString& name) const {
    const QVariant stored = value(keyOf("ZUNOSessionCounter.", name));
    bool ok = false;
    const qint64 next = stored.toLongLong(&ok);
    // A missing, unreadable, zero or negative entry counts as 1, so numbering starts at 1.
    return ok && next > 0 ? next : 1;
}

qint64 SessionStore::takeCounter(const QString& name) {
    const qint64 taken = counter(name);
    // The entry holds the next number, not the last one used: with 7 stored, 7 is returned and 8
    // is kept.
    setValue(taken + 1, keyOf("ZUNOSessionCounter.", name));
    return taken;
}

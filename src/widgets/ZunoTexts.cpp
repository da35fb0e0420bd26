#include "widgets/ZunoTexts.h"

#include <QCoreApplication>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QTranslator>

static constexpr char kContext[] = "Localizable";

// Owned by the application object, so a new application (as in tests) gets a
// fresh table. Created on the application's thread only, as the translator
// must live there; lookups from other threads before that see the keys.
static QTranslator* installedTranslator() {
    static QMutex mutex;
    static QPointer<QTranslator> translator;
    QMutexLocker lock(&mutex);
    QCoreApplication* app = QCoreApplication::instance();
    if (!translator && app && QThread::currentThread() == app->thread()) {
        auto* t = new QTranslator(app);
        if (!t->load(QStringLiteral(":/translations/zuno_en.qm"))) {
            qWarning("ZunoTexts: the text table :/translations/zuno_en.qm is missing");
            delete t;
            return nullptr;
        }
        QCoreApplication::installTranslator(t);
        translator = t;
    }
    return translator;
}

bool ZunoTexts::install() {
    if (!QCoreApplication::instance())
        return false;
    return installedTranslator() != nullptr;
}

QString ZunoTexts::localized(const char* key) {
    install();
    return withPlatformWords(QCoreApplication::translate(kContext, key), kMacOS);
}

QString ZunoTexts::withPlatformWords(const QString& text, bool macOS) {
    static const QString placeholder = QStringLiteral("{computer}");
    if (!text.contains(placeholder))
        return text;
    QString out = text;
    return out.replace(placeholder, QCoreApplication::translate(
                                        kContext, macOS ? "Computer Word Mac" : "Computer Word"));
}

QString ZunoTexts::localized(const QString& key) {
    return localized(key.toUtf8().constData());
}

QString ZunoTexts::localized(const QString& key, const QStringList& args) {
    QString text = localized(key);
    // Fill each placeholder in one pass so that an argument that itself holds
    // "%1" is not expanded again.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 1 < text.size() && text[i + 1].isDigit()) {
            const int index = text[i + 1].digitValue() - 1;
            if (index >= 0 && index < args.size()) {
                out += args[index];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool ZunoTexts::hasText(const QString& key) {
    if (!install())
        return false;
    return !installedTranslator()->translate(kContext, key.toUtf8().constData()).isEmpty();
}

QStringList ZunoTexts::keysWithoutText(const QStringList& keys) {
    QStringList missing;
    for (const QString& key : keys) {
        if (!hasText(key))
            missing << key;
    }
    return missing;
}

#include "storage/SafeFileName.h"

namespace {

bool isUnsafeCharacter(QChar c) {
    const ushort u = c.unicode();
    return c == u'/' || c == u'\\' || u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0);
}

} // namespace

StorageResult<QString> SafeFileName::make(const QString& name) {
    QString safe = name;
    for (QChar& c : safe) {
        if (isUnsafeCharacter(c))
            c = u'_';
    }
    const auto refuse = [&](const QString& why) {
        return StorageResult<QString>::failure(
            {StorageError::Kind::UnsafeName,
             QStringLiteral("Unsafe file name \"%1\": %2").arg(safe, why)});
    };
    if (safe.isEmpty())
        return refuse(QStringLiteral("empty"));
    if (safe.count(u'.') == safe.size())
        return refuse(QStringLiteral("only dots"));
    if (safe.toUtf8().size() > kMaxBytes)
        return refuse(QStringLiteral("longer than %1 bytes").arg(kMaxBytes));
    return StorageResult<QString>::success(safe);
}

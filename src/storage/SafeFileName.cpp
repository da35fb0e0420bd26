/*
 * Turns an outside name into one usable file name by replacing bad characters one for one in a
 * single pass, then refusing what is left if it is empty, meaningless or too long. A repaired
 * character does not count as meaningful, so "/" becomes "_" and is still refused.
 */
#include "storage/SafeFileName.h"

namespace {

bool isRepaired(QChar c, bool unpaired) {
    const char16_t u = c.unicode();
    return u == u'/' || u == u'\\' || u < 0x20 || (u >= 0x7f && u < 0xa0) || u == 0x2028 ||
           u == 0x2029 || unpaired;
}

} // namespace

StorageResult<QString> SafeFileName::make(const QString& name) {
    QString safe = name;
    bool meaningful = false;
    for (qsizetype i = 0; i < safe.size(); ++i) {
        const QChar c = safe.at(i);
        bool unpaired = false;
        if (c.isHighSurrogate())
            unpaired = i + 1 >= safe.size() || !safe.at(i + 1).isLowSurrogate();
        else if (c.isLowSurrogate())
            unpaired = i == 0 || !safe.at(i - 1).isHighSurrogate();
        if (isRepaired(c, unpaired))
            safe[i] = u'_';
        else if (!c.isSpace() && c != u'.')
            meaningful = true;
    }
    const auto refuse = [&](const QString& why) {
        return StorageResult<QString>::failure(
            {StorageError::Kind::UnsafeName,
             QStringLiteral("Unsafe file name \"%1\": %2").arg(safe, why)});
    };
    if (safe.isEmpty())
        return refuse(QStringLiteral("empty"));
    if (!meaningful)
        return refuse(QStringLiteral("only blanks, dots or control characters"));
    // Measured after the repair and in UTF-8, not in characters: 128 times "é" is 256 bytes and is
    // refused.
    if (safe.toUtf8().size() > kMaxBytes)
        return refuse(QStringLiteral("longer than %1 bytes").arg(kMaxBytes));
    return StorageResult<QString>::success(safe);
}

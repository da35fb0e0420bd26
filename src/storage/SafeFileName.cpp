#include "storage/SafeFileName.h"

namespace {

bool isRepaired(char32_t u) {
    return u == u'/' || u == u'\\' || u < 0x20 || (u >= 0x7f && u < 0xa0) || u == 0x2028 ||
           u == 0x2029;
}

// Shows nothing on its own: a name of only these reads as blank.
bool isInvisible(char32_t u) {
    return u == u'.' || QChar::isSpace(u) || QChar::category(u) == QChar::Other_Format;
}

} // namespace

StorageResult<QString> SafeFileName::make(const QString& name) {
    QString safe = name;
    bool meaningful = false;
    for (qsizetype i = 0; i < safe.size(); ++i) {
        const QChar c = safe.at(i);
        char32_t code = c.unicode();
        bool unpaired = false;
        if (c.isHighSurrogate()) {
            unpaired = i + 1 >= safe.size() || !safe.at(i + 1).isLowSurrogate();
            if (!unpaired)
                code = QChar::surrogateToUcs4(c, safe.at(i + 1));
        } else if (c.isLowSurrogate()) {
            unpaired = i == 0 || !safe.at(i - 1).isHighSurrogate();
            if (!unpaired)
                continue; // judged with its high half
        }
        if (unpaired || isRepaired(code))
            safe[i] = u'_';
        else if (!isInvisible(code))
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
        return refuse(QStringLiteral("only blanks, dots, invisible or control characters"));
    // No hidden file (".bashrc" replacing a dotfile) and no name of our own
    // temporary files (".zuno-*.tmp"), which all start with a dot.
    if (safe.startsWith(u'.'))
        safe[0] = u'_';
    if (safe.toUtf8().size() > kMaxBytes)
        return refuse(QStringLiteral("longer than %1 bytes").arg(kMaxBytes));
    return StorageResult<QString>::success(safe);
}

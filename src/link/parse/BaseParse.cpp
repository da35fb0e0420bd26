/*
 * Turns key:value reply lines into a map shaped by a template. A subclass supplies the template
 * through DictionaryPropertyKey(), parseData() passes it on with the stored bytes, and
 * parseLines() overwrites or extends the slots it finds. Keys without a line keep their initial
 * value.
 */
#include "link/parse/BaseParse.h"

#include <QStringList>

namespace {
bool mentionsUnknown(const QString& value) {
    return value.contains(QLatin1String("unknown"), Qt::CaseInsensitive);
}
} // namespace

BaseParse::BaseParse(const QByteArray& responseData)
    : m_responseData(responseData) {}

QVariantMap BaseParse::DictionaryPropertyKey() const {
    return {};
}

QVariantMap BaseParse::parseData() const {
    return parseLines(m_responseData, DictionaryPropertyKey());
}

std::optional<QString> BaseParse::asciiText(const QByteArray& body) {
    for (const char byte : body) {
        // The cast matters where char is signed: bytes above 0x7F would be negative and pass the
        // test.
        if (static_cast<unsigned char>(byte) > 0x7F)
            return std::nullopt;
    }
    return QString::fromLatin1(body);
}

QVariantMap BaseParse::parseLines(const QByteArray& body, const QVariantMap& dictionaryTemplate) {
    QVariantMap result = dictionaryTemplate;
    std::optional<QString> text = asciiText(body);
    if (!text)
        return result;

    // Lines may end in CR LF; the per-line trim removes the CR. The text is
    // trimmed in place: the body is decoded once, not copied again.
    const QStringList lines = std::move(*text).trimmed().split(QLatin1Char('\n'));
    for (const QString& rawLine : lines) {
        const QStringList pieces = rawLine.trimmed().split(QLatin1Char(':'));
        if (pieces.size() < 2)
            continue;
        const QString& key = pieces.at(0);
        // Left untrimmed on purpose; anything after a second colon is dropped.
        const QString& value = pieces.at(1);

        // Keys match the template exactly, including case, so a reply cannot add new keys.
        const auto slot = result.find(key);
        if (slot == result.end())
            continue;

        const int kind = slot->typeId();
        // The slot's initial type decides the merge: a repeated text key keeps its last value, a
        // list key collects them all.
        if (kind == QMetaType::QString) {
            // "Current:Unknown" gives an empty text; other text keys keep such a value as it is.
            const bool unknownCurrent =
                key.compare(QLatin1String("current"), Qt::CaseInsensitive) == 0 &&
                mentionsUnknown(value);
            *slot = unknownCurrent ? QStringLiteral("") : value;
        } else if (kind == QMetaType::QStringList) {
            if (mentionsUnknown(value))
                continue;
            QStringList list = slot->toStringList();
            list.append(value);
            *slot = list;
        }
    }
    return result;
}

/*
 * Checks a typed network name, security code and password before a join, giving a fixed key for
 * the first problem found or nullptr. The name is judged before the password, and describe() turns
 * a key into English text. Nothing is kept between calls, and no input is altered: a name passes
 * or fails as typed.
 */
#include "core/NetworkInput.h"

#include <limits>

namespace {

// Control characters would break the box's line-based lists; text that does
// not survive UTF-8 (lone surrogates) would arrive changed.
bool carriable(const QString& text) {
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return false;
    return QString::fromUtf8(text.toUtf8()) == text;
}

} // namespace

const char* NetworkInput::nameProblem(const QString& name) {
    // Trimming serves this test only; outer spaces still count towards the byte limit below.
    if (name.trimmed().isEmpty())
        return "Network Name Empty";
    if (name.contains(u','))
        return "Network Name Comma";
    if (!carriable(name))
        return "Network Name Unsupported";
    // Bytes, not characters: 17 letters of two bytes each, such as é, make 34 and are refused.
    if (name.toUtf8().size() > kMaxNameBytes)
        return "Network Name Too Long";
    return nullptr;
}

const char* NetworkInput::passwordProblem(int security, const QString& password) {
    if (security < 0)
        return "Network Security Unknown";
    if (security == 0)
        return nullptr;
    if (password.isEmpty())
        return "Network Password Empty";
    if (!carriable(password))
        return "Network Password Unsupported";
    if (password.toUtf8().size() > kMaxPasswordBytes)
        return "Network Password Too Long";
    return nullptr;
}

const char* NetworkInput::problem(const QString& name, int security, const QString& password) {
    if (const char* key = nameProblem(name))
        return key;
    return passwordProblem(security, password);
}

std::optional<int> NetworkInput::securityFromText(const QString& text) {
    // Ten characters is the length of the largest int, 2147483647, and keeps the sum far inside
    // qint64. Leading zeros count, so eleven zeros are refused.
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    // 4294967295 has ten digits and gets through the loop, but stops here.
    if (value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

QString NetworkInput::describe(const char* key) {
    static const struct {
        const char* key;
        const char* text;
    } texts[] = {
        {"Network Name Empty", "the network name is empty"},
        {"Network Name Comma", "the box cannot join a network whose name contains a comma"},
        {"Network Name Unsupported",
         "the network name contains characters the box cannot take (line breaks or other "
         "control characters)"},
        {"Network Name Too Long",
         "the network name is longer than 32 bytes, which no Wi-Fi network allows"},
        {"Network Security Unknown", "the security type is not known"},
        {"Network Password Empty", "a secured network needs a password"},
        {"Network Password Unsupported",
         "the password contains characters the box cannot take (line breaks or other control "
         "characters)"},
        {"Network Password Too Long",
         "the password is longer than 64 bytes, which no Wi-Fi network allows"},
    };
    for (const auto& entry : texts)
        if (qstrcmp(entry.key, key) == 0)
            return QString::fromLatin1(entry.text);
    // A key without an entry comes back as its own text, so a new key needs a row in the table to
    // read as a sentence.
    return QString::fromLatin1(key);
}

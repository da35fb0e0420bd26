/*
 * Checks a join's name, then its security code, then its password, and returns the key of the
 * first rule broken, so later checks can rely on earlier ones.
 */
#include "core/NetworkInput.h"

namespace {

// Control characters would break the box's line-based lists; text that does
// not survive UTF-8 (lone surrogates) would arrive changed.
bool carriable(const QString& text) {
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return false;
    // A lone surrogate becomes a replacement character in UTF-8, so the round trip differs.
    return QString::fromUtf8(text.toUtf8()) == text;
}

} // namespace

const char* NetworkInput::problem(const QString& name, int security, const QString& password) {
    // Trimming is for this test only; outer spaces still count towards the length.
    if (name.trimmed().isEmpty())
        return "Network Name Empty";
    if (name.contains(u','))
        return "Network Name Comma";
    if (!carriable(name))
        return "Network Name Unsupported";
    // Bytes count, not characters: eleven 3-byte characters make 33 and are refused.
    if (name.toUtf8().size() > kMaxNameBytes)
        return "Network Name Too Long";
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

/*
 * Parses a naming template into tokens and renders these with a picture's facts into a relative
 * path. `parse` reports malformed tokens and gathers the text between them into Text tokens.
 * `render` and `renderStem` share `renderPath`, which builds a list of path segments, opens a new
 * one only at a "/" of literal text, and checks each non-empty segment before joining them.
 * Rendering changes nothing in the template, so one parsed template serves many pictures.
 */
#include "session/NameTemplate.h"

#include "storage/SafeFileName.h"

#include <QHash>
#include <QLocale>

namespace {

using Kind = NameTemplate::Kind;

const QHash<QString, Kind>& tokenNames() {
    static const QHash<QString, Kind> names{
        {QStringLiteral("session"), Kind::Session},   {QStringLiteral("date"), Kind::Date},
        {QStringLiteral("time"), Kind::Time},         {QStringLiteral("counter"), Kind::Counter},
        {QStringLiteral("camera"), Kind::Camera},     {QStringLiteral("serial"), Kind::Serial},
        {QStringLiteral("original"), Kind::Original}, {QStringLiteral("ext"), Kind::Ext},
        {QStringLiteral("iso"), Kind::Iso},           {QStringLiteral("shutter"), Kind::Shutter},
        {QStringLiteral("aperture"), Kind::Aperture},
    };
    return names;
}

bool takesArgument(Kind kind) {
    return kind == Kind::Date || kind == Kind::Time || kind == Kind::Counter;
}

// A token's text as a piece of a name: whatever SafeFileName repairs is
// repaired; a text it refuses (only dots, "..") stands as "_".
QString safePiece(const QString& text) {
    // A missing value adds nothing to the name, and a folder made of it alone can then be left out
    // by `renderPath`.
    if (text.isEmpty())
        return {};
    const auto safe = SafeFileName::make(text);
    return safe.ok() ? *safe.value : QStringLiteral("_");
}

QString tokenText(const NameTemplate::Token& token, const PictureFacts& facts) {
    switch (token.kind) {
    case Kind::Text:
        return token.text;
    case Kind::Session:
        return facts.session;
    case Kind::Date:
    case Kind::Time: {
        const QString fallback =
            token.kind == Kind::Date ? QStringLiteral("yyyyMMdd") : QStringLiteral("HHmmss");
        // The C locale keeps names the same on every computer: "MMM" gives "Jan" whatever the
        // user's language.
        return QLocale::c().toString(facts.when(), token.text.isEmpty() ? fallback : token.text);
    }
    case Kind::Counter:
        // The argument is a minimum width: counter 7 gives "0007" with "4" and "7" without, while
        // 12345 is not cut to four digits.
        return QStringLiteral("%1").arg(
            facts.counter, token.text.isEmpty() ? 0 : token.text.toInt(), 10, QChar(u'0'));
    case Kind::Camera:
        return facts.camera;
    case Kind::Serial:
        return facts.serial;
    case Kind::Original:
        return facts.original;
    case Kind::Ext:
        return facts.ext;
    case Kind::Iso:
        return facts.iso;
    case Kind::Shutter:
        return facts.shutter;
    case Kind::Aperture:
        return facts.aperture;
    }
    return {};
}

} // namespace

NameTemplate::Parsed NameTemplate::parse(const QString& text) {
    NameTemplate result;
    result.m_text = text;
    const auto failed = [](const QString& why) { return Parsed{std::nullopt, why}; };
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i) != u'{') {
            literal += text.at(i++);
            continue;
        }
        // The first "}" closes the token. Outside a token a "}" is plain text, but a "{" has no
        // escape and always opens one.
        const qsizetype close = text.indexOf(u'}', i);
        if (close < 0)
            return failed(QStringLiteral("\"{\" without \"}\" at %1").arg(i + 1));
        const QString inside = text.mid(i + 1, close - i - 1);
        // Only the first colon divides, so "{time:HH:mm}" gives the name "time" and the argument
        // "HH:mm".
        const qsizetype colon = inside.indexOf(u':');
        const QString name = colon < 0 ? inside : inside.left(colon);
        const QString argument = colon < 0 ? QString() : inside.mid(colon + 1);
        const auto kind = tokenNames().constFind(name);
        if (kind == tokenNames().constEnd())
            return failed(QStringLiteral("Unknown token {%1}").arg(inside));
        if (colon >= 0 && !takesArgument(*kind))
            return failed(QStringLiteral("{%1} takes no \":\"").arg(name));
        // "{counter:}" fails here, as an empty text is no number, whereas "{date:}" passes and
        // gets the default format. `tokenText` relies on this check when it converts the width
        // without testing it.
        if (*kind == Kind::Counter && colon >= 0) {
            bool number = false;
            const int digits = argument.toInt(&number);
            if (!number || digits < 1 || digits > 9)
                return failed(QStringLiteral("{counter:N} needs N from 1 to 9"));
        }
        // The text gathered so far goes in ahead of the token to keep the template's order, and
        // the exchange empties it for the next stretch.
        if (!literal.isEmpty())
            result.m_tokens.append({Kind::Text, std::exchange(literal, {})});
        result.m_tokens.append({*kind, argument});
        i = close + 1;
    }
    if (!literal.isEmpty())
        result.m_tokens.append({Kind::Text, literal});
    return {result, {}};
}

StorageResult<QString> NameTemplate::render(const PictureFacts& facts) const {
    return renderPath(facts, true);
}

StorageResult<QString> NameTemplate::renderStem(const PictureFacts& facts) const {
    return renderPath(facts, false);
}

StorageResult<QString> NameTemplate::renderPath(const PictureFacts& facts,
                                                bool withExtension) const {
    // The extension's tokens: "{ext}" and the literal text just before it
    // when that ends in a dot (".{ext}").
    qsizetype extAt = -1;
    for (qsizetype i = 0; i < m_tokens.size(); ++i)
        if (m_tokens.at(i).kind == Kind::Ext)
            extAt = i;
    // Starts with one empty segment, so `segments.last()` is valid from the first token on.
    QStringList segments{QString()};
    for (qsizetype i = 0; i < m_tokens.size(); ++i) {
        const Token& token = m_tokens.at(i);
        if (!withExtension && token.kind == Kind::Ext)
            continue;
        if (token.kind != Kind::Text) {
            segments.last() += safePiece(tokenText(token, facts));
            continue;
        }
        QString literal = token.text;
        // For "{original}.{ext}" the stem is "IMG_0001", not "IMG_0001." with a dangling dot.
        if (!withExtension && i + 1 == extAt && literal.endsWith(u'.'))
            literal.chop(1);
        // In "{session}/{counter:4}" the literal "/" splits into two empty pieces: the first adds
        // nothing to the session's segment, the second opens the one the counter goes into.
        const QStringList pieces = literal.split(u'/');
        segments.last() += pieces.first();
        for (qsizetype p = 1; p < pieces.size(); ++p)
            segments << pieces.at(p);
    }
    if (withExtension && extAt < 0 && !facts.ext.isEmpty())
        segments.last() += u'.' + safePiece(facts.ext);
    const auto refuse = [](const QString& why) {
        return StorageResult<QString>::failure({StorageError::Kind::UnsafeName, why});
    };
    // Tested before the loop, which skips empty segments: an empty last one would otherwise turn
    // the folder before it into the file name.
    if (segments.last().isEmpty())
        return refuse(QStringLiteral("The name template gives an empty file name"));
    QStringList path;
    for (const QString& segment : segments) {
        // A folder of a token that is empty ("{serial}/") is left out.
        if (segment.isEmpty())
            continue;
        // Literal text meets SafeFileName only here, so a ".." written in the template itself
        // fails the whole name at this point.
        const auto safe = SafeFileName::make(segment);
        if (!safe.ok())
            return refuse(safe.error->description);
        path << *safe.value;
    }
    return StorageResult<QString>::success(path.join(u'/'));
}

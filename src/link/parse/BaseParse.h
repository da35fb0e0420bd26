#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <optional>

// A parser of the box's key:value replies. Subclasses give the template that
// says which keys to keep and whether each holds one text or a list of texts.
class BaseParse {
public:
    // Placeholder that a template key keeps when the reply has no line for it.
    static inline const QString PropertyDefault = QStringLiteral("PropertyDefault");

    explicit BaseParse(const QByteArray& responseData = {});
    virtual ~BaseParse() = default;

    QByteArray responseData() const { return m_responseData; }
    void setResponseData(const QByteArray& responseData) { m_responseData = responseData; }

    // Keys with their initial values (QString or QStringList); empty here.
    virtual QVariantMap DictionaryPropertyKey() const;

    // The template filled from the reply. Never fails: unknown keys and
    // malformed lines are skipped.
    virtual QVariantMap parseData() const;

    // The line parser itself, as a pure function over bytes.
    static QVariantMap parseLines(const QByteArray& body, const QVariantMap& dictionaryTemplate);

    // The body as text when every byte is ASCII; the box sends nothing else,
    // so anything else is treated as a body without lines.
    static std::optional<QString> asciiText(const QByteArray& body);

private:
    QByteArray m_responseData;
};

#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

// One brand command table: command number -> wire code and content text.
class CommandTable {
public:
    struct Entry {
        QString code;
        QString cmd;
    };

    CommandTable() = default;

    // Parses the JSON layout: an object whose keys are decimal command numbers
    // and whose values are objects with "code" and "cmd". nullopt when the
    // document is not such an object; entries of another shape are skipped.
    static std::optional<CommandTable> fromJson(const QByteArray& json,
                                                QString* errorText = nullptr);

    // Reads a table resource by name ("CanonCMD", "NikonCMD").
    static std::optional<CommandTable> fromResource(const QString& name);

    // The entry only when it has both a "code" and a "cmd".
    std::optional<Entry> entry(long number) const;
    // The entry's "cmd" even when it has no "code" (nullopt when absent).
    std::optional<QString> cmd(long number) const;

    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    QList<QString> keys() const { return m_entries.keys(); }

private:
    struct RawEntry {
        std::optional<QString> code;
        std::optional<QString> cmd;
    };
    QHash<QString, RawEntry> m_entries;
};

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One camera property as the box reports it: a list of choices the camera
// numbers 0, 1, 2, ... in its own order, or a numeric range. Answers the
// key:value reply of a property get and applies a set.
class SimProperty {
public:
    enum class Access { ReadOnly, ReadWrite };

    struct SetOutcome {
        enum class Status { Done, BadValue, ReadOnly };
        Status status = Status::Done;
        QString message; // for BadValue
    };

    SimProperty() = default;

    // Position of `value` in `values`, or `fallback`.
    static int indexIn(const QStringList& values, const QString& value, int fallback = 0);

    // `currentIndex` -1 reports "Current:unknown".
    static SimProperty choices(const QString& name, const QString& label, const QString& type,
                               const QStringList& values, int currentIndex, Access access);
    static SimProperty range(const QString& name, const QString& label, int bottom, int top,
                             int step, int current, Access access);
    // A read-only value without choices (for example the battery level).
    static SimProperty reading(const QString& name, const QString& label, const QString& value);

    // Some bodies report the current value spelled differently from the
    // choice list (Nikon shutter speeds drop the trailing "s").
    void setCurrentSpellings(const QStringList& spellings) { m_currentSpellings = spellings; }

    QString name() const { return m_name; }
    bool isRanged() const { return m_ranged; }
    bool isWritable() const { return m_access == Access::ReadWrite; }
    QStringList values() const { return m_values; }

    // The choice index (-1 unknown), or the value of a ranged property.
    int current() const { return m_current; }
    QString currentValue() const; // the choice value, the number, or the reading
    QString currentText() const;  // as the Current line spells it
    int bottom() const { return m_bottom; }
    int top() const { return m_top; }
    int indexOf(const QString& value) const { return int(m_values.indexOf(value)); }

    // The body of a get reply.
    QByteArray describe() const;

    // A set from outside: a decimal choice index (or the exact text of a
    // choice value), or a number for a ranged property.
    SetOutcome set(QStringView value);

    // Changes the state the camera itself makes (a mode dial coupling, the
    // lens moving); the value is clamped into range.
    void force(int indexOrValue);

private:
    QString m_name;
    QString m_label;
    QString m_type;
    Access m_access = Access::ReadOnly;
    bool m_ranged = false;
    QStringList m_values;
    QStringList m_currentSpellings;
    QString m_reading;
    int m_current = -1;
    int m_bottom = 0;
    int m_top = 0;
    int m_step = 1;
};

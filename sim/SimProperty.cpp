/*
 * Keeps three kinds of property in one class: a choice list, a numeric range and a plain reading,
 * each set up by its own factory. The ranged flag and whether the value list is empty decide what
 * the current number means: a value, an index, or nothing for a reading. Requests from outside are
 * checked against access and limits, while changes by the camera itself skip the access check.
 */
#include "sim/SimProperty.h"

#include <algorithm>

int SimProperty::indexIn(const QStringList& values, const QString& value, int fallback) {
    const qsizetype index = values.indexOf(value);
    return index >= 0 ? int(index) : fallback;
}

SimProperty SimProperty::choices(const QString& name, const QString& label, const QString& type,
                                 const QStringList& values, int currentIndex, Access access) {
    SimProperty p;
    p.m_name = name;
    p.m_label = label;
    p.m_type = type;
    p.m_values = values;
    // An index outside the list becomes -1, so later code only has to test for a negative index
    // before using it.
    p.m_current = currentIndex >= 0 && currentIndex < values.size() ? currentIndex : -1;
    p.m_access = access;
    return p;
}

SimProperty SimProperty::range(const QString& name, const QString& label, int bottom, int top,
                               int step, int current, Access access) {
    SimProperty p;
    p.m_name = name;
    p.m_label = label;
    p.m_type = QStringLiteral("RANGE");
    p.m_ranged = true;
    p.m_bottom = bottom;
    // Raising the top to at least the bottom gives std::clamp valid bounds, and a step of at least
    // 1 keeps the modulo in set() from dividing by zero.
    p.m_top = std::max(bottom, top);
    p.m_step = std::max(1, step);
    p.m_current = std::clamp(current, p.m_bottom, p.m_top);
    p.m_access = access;
    return p;
}

SimProperty SimProperty::reading(const QString& name, const QString& label, const QString& value) {
    SimProperty p;
    p.m_name = name;
    p.m_label = label;
    p.m_type = QStringLiteral("TEXT");
    p.m_reading = value;
    return p;
}

QString SimProperty::currentValue() const {
    if (m_ranged)
        return QString::number(m_current);
    if (m_values.isEmpty())
        return m_reading;
    return m_current >= 0 ? m_values[m_current] : QString();
}

QString SimProperty::currentText() const {
    // A reading also has index -1, so the empty-list test keeps it from being reported as unknown.
    if (!m_ranged && !m_values.isEmpty() && m_current < 0)
        return QStringLiteral("unknown");
    // An index without its own spelling falls back to the choice text.
    if (!m_ranged && m_current >= 0 && m_current < m_currentSpellings.size())
        return m_currentSpellings[m_current];
    return currentValue();
}

QByteArray SimProperty::describe() const {
    QString text =
        QStringLiteral("Label:%1\nType:%2\nCurrent:%3\n").arg(m_label, m_type, currentText());
    if (m_ranged) {
        text += QStringLiteral("Bottom:%1\nTop:%2\nStep:%3\n").arg(m_bottom).arg(m_top).arg(m_step);
    } else {
        // The numbers listed here are the indexes that set() accepts.
        for (qsizetype i = 0; i < m_values.size(); ++i)
            text += QStringLiteral("Choice:%1 %2\n").arg(i).arg(m_values[i]);
    }
    return text.toUtf8();
}

SimProperty::SetOutcome SimProperty::set(QStringView value) {
    using Status = SetOutcome::Status;
    if (m_access == Access::ReadOnly)
        return {Status::ReadOnly, {}};
    bool isNumber = false;
    const int number = value.toInt(&isNumber);
    if (m_ranged) {
        // Steps count from the bottom: with bottom 10 and step 5, 15 is accepted and 12 refused.
        if (!isNumber || number < m_bottom || number > m_top || (number - m_bottom) % m_step != 0) {
            return {Status::BadValue, QStringLiteral("Value %1 is out of range for %2 (%3 to %4)")
                                          .arg(value)
                                          .arg(m_name)
                                          .arg(m_bottom)
                                          .arg(m_top)};
        }
        m_current = number;
        return {};
    }
    // Text that parses as a number is taken as an index and never looked up among the choices.
    const int index = isNumber ? number : int(m_values.indexOf(value.toString()));
    if (index < 0 || index >= m_values.size()) {
        return {Status::BadValue,
                QStringLiteral("Choice %1 is not offered by %2").arg(value).arg(m_name)};
    }
    m_current = index;
    return {};
}

// Ignores the access mode and the step. A ranged value is clamped, but an index outside the list
// leaves the current choice alone; -1 makes it unknown.
void SimProperty::force(int indexOrValue) {
    if (m_ranged)
        m_current = std::clamp(indexOrValue, m_bottom, m_top);
    else if (indexOrValue >= -1 && indexOrValue < m_values.size())
        m_current = indexOrValue;
}

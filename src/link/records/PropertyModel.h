#pragma once

#include <QDataStream>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// One camera property as the box reports it: label, kind, current value and
// the values the camera offers. The two codes are filled in by its user.
class PropertyModel {
public:
    PropertyModel() = default;
    // Stores the parsed reply and copies its template keys into the fields.
    explicit PropertyModel(const QVariantMap& dicData);

    QString label() const { return m_label; }
    void setLabel(const QString& label) { m_label = label; }
    QString type() const { return m_type; }
    void setType(const QString& type) { m_type = type; }
    // Empty when the box reports an unknown value.
    QString current() const { return m_current; }
    void setCurrent(const QString& current) { m_current = current; }
    QStringList choice() const { return m_choice; }
    void setChoice(const QStringList& choice) { m_choice = choice; }

    qint64 gettingCode() const { return m_gettingCode; }
    void setGettingCode(qint64 code) { m_gettingCode = code; }
    qint64 settingCode() const { return m_settingCode; }
    void setSettingCode(qint64 code) { m_settingCode = code; }

    QVariantMap dictionaryData() const { return m_dictionaryData; }
    void setDictionaryData(const QVariantMap& data) { m_dictionaryData = data; }

    // A copy of the described value only: the codes and the parsed reply stay
    // behind, so a copy never sends to the original's command numbers.
    PropertyModel copy() const;

    // Archive with the keys "Label", "Type", "Current", "Choice"; the codes and
    // the parsed reply are not archived.
    QVariantMap archive() const;
    static PropertyModel fromArchive(const QVariantMap& archive);

private:
    void conversionObject();

    QString m_label;
    QString m_type;
    QString m_current;
    QStringList m_choice;
    qint64 m_gettingCode = 0;
    qint64 m_settingCode = 0;
    QVariantMap m_dictionaryData;
};

QDataStream& operator<<(QDataStream& out, const PropertyModel& model);
QDataStream& operator>>(QDataStream& in, PropertyModel& model);

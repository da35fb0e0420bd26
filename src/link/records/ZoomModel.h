#pragma once

#include <QString>
#include <QVariantMap>

// A ranged camera property (for example the focus position): the current
// value with its bottom, top and step, held as the texts the box sent.
class ZoomModel {
public:
    ZoomModel() = default;
    // Stores the parsed reply and copies its template keys into the fields.
    explicit ZoomModel(const QVariantMap& dicData);

    QString label() const { return m_label; }
    void setLabel(const QString& label) { m_label = label; }
    QString type() const { return m_type; }
    QString current() const { return m_current; }
    QString bottom() const { return m_bottom; }
    QString top() const { return m_top; }
    QString step() const { return m_step; }

    qint64 gettingCode() const { return m_gettingCode; }
    void setGettingCode(qint64 code) { m_gettingCode = code; }
    qint64 settingCode() const { return m_settingCode; }
    void setSettingCode(qint64 code) { m_settingCode = code; }

    QVariantMap dictionaryData() const { return m_dictionaryData; }
    void setDictionaryData(const QVariantMap& data) { m_dictionaryData = data; }

private:
    void conversionObject();

    QString m_label;
    QString m_type;
    QString m_current;
    QString m_bottom;
    QString m_top;
    QString m_step;
    qint64 m_gettingCode = 0;
    qint64 m_settingCode = 0;
    QVariantMap m_dictionaryData;
};

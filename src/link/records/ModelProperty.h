#pragma once

#include <QString>

// The camera's shooting state from the mode poll: exposure program, shutter
// state and drive mode, each "unknown" until the reply names it.
class ModelProperty {
public:
    static inline const QString Unknown = QStringLiteral("unknown");

    QString expprogram() const { return m_expprogram; }
    void setExpprogram(const QString& value) { m_expprogram = value; }
    QString shutterspeed() const { return m_shutterspeed; }
    void setShutterspeed(const QString& value) { m_shutterspeed = value; }
    QString drivemode() const { return m_drivemode; }
    void setDrivemode(const QString& value) { m_drivemode = value; }

    qint64 gettingCode() const { return m_gettingCode; }
    void setGettingCode(qint64 code) { m_gettingCode = code; }
    qint64 settingCode() const { return m_settingCode; }
    void setSettingCode(qint64 code) { m_settingCode = code; }

private:
    QString m_expprogram = Unknown;
    QString m_shutterspeed = Unknown;
    QString m_drivemode = Unknown;
    qint64 m_gettingCode = 0;
    qint64 m_settingCode = 0;
};

#pragma once

#include <QString>

// One Wi-Fi network as the box lists it, or the "Others" row of the network
// list that opens the sheet for a network not in the list.
class RouterModel {
public:
    RouterModel() = default;
    // A network as the box lists it: name, security type and signal strength.
    RouterModel(const QString& routerSSID, qint32 encryptionen, qint32 signalPower);

    QString routerSSID() const { return m_routerSSID; }
    void setRouterSSID(const QString& value) { m_routerSSID = value; }
    // Security type; 0 is an open network.
    qint32 encryptionen() const { return m_encryptionen; }
    void setEncryptionen(qint32 value) { m_encryptionen = value; }
    qint32 signalPower() const { return m_signalPower; }
    void setSignalPower(qint32 value) { m_signalPower = value; }
    // Held in memory only, to be sent when joining; never logged.
    QString password() const { return m_password; }
    void setPassword(const QString& value) { m_password = value; }
    bool isSaved() const { return m_isSaved; }
    void setIsSaved(bool value) { m_isSaved = value; }
    bool isOthers() const { return m_isOthers; }
    void setIsOthers(bool value) { m_isOthers = value; }

private:
    QString m_routerSSID;
    qint32 m_encryptionen = 0;
    qint32 m_signalPower = 0;
    QString m_password;
    bool m_isSaved = false;
    bool m_isOthers = false;
};

/*
 * Builds a listed network; the password and both flags keep their defaults.
 */
#include "link/records/RouterModel.h"

RouterModel::RouterModel(const QString& routerSSID, qint32 encryptionen, qint32 signalPower)
    : m_routerSSID(routerSSID)
    , m_encryptionen(encryptionen)
    , m_signalPower(signalPower) {}

/*
 * Copies a parsed reply map into text fields; a missing key gives empty text.
 */
#include "link/records/ZoomModel.h"

ZoomModel::ZoomModel(const QVariantMap& dicData)
    : m_dictionaryData(dicData) {
    conversionObject();
}

// Runs only during construction, so a later setDictionaryData leaves these fields unchanged.
void ZoomModel::conversionObject() {
    m_label = m_dictionaryData.value(QStringLiteral("Label")).toString();
    m_type = m_dictionaryData.value(QStringLiteral("Type")).toString();
    m_current = m_dictionaryData.value(QStringLiteral("Current")).toString();
    m_bottom = m_dictionaryData.value(QStringLiteral("Bottom")).toString();
    m_top = m_dictionaryData.value(QStringLiteral("Top")).toString();
    m_step = m_dictionaryData.value(QStringLiteral("Step")).toString();
}

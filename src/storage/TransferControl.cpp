/*
 * Counts the bytes of one transfer and reports them in steps: begin() resets the counts,
 * received() adds to them, and complete() reports a remainder not yet announced.
 */
#include "storage/TransferControl.h"

TransferControl::TransferControl(Progress progress)
    : m_progress(std::move(progress)) {}

void TransferControl::begin(qint64 total) {
    m_total = total;
    m_received = 0;
    m_reported = 0;
}

void TransferControl::received(qint64 bytes) {
    m_received += bytes;
    if (m_progress && m_received - m_reported >= kReportStep) {
        m_reported = m_received;
        m_progress(m_received, m_total);
    }
}

void TransferControl::complete() {
    if (m_progress && m_reported != m_received)
        m_progress(m_received, m_total);
    m_reported = m_received;
}

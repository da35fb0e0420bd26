#pragma once

#include <QString>
#include <QStringList>

// A ring of the last file names accepted, so that a camera file reported
// twice is handled once.
class ImageQueue {
public:
    explicit ImageQueue(qint64 length);

    // False when the name is among the last accepted ones; otherwise records
    // it, overwriting the oldest name once the ring is full, and returns true.
    bool addOneWithFileName(const QString& name);

    QStringList queue() const { return m_queue; }
    qint64 length() const { return m_length; }
    qint64 currentIndex() const { return m_currentIndex; }

private:
    QStringList m_queue;
    qint64 m_length;
    qint64 m_currentIndex = 0;
};

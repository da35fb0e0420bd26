#include "capture/ImageQueue.h"

ImageQueue::ImageQueue(qint64 length)
    : m_length(length) {}

bool ImageQueue::addOneWithFileName(const QString& name) {
    if (m_queue.contains(name))
        return false;
    // A ring without slots remembers nothing, so every name is new.
    if (m_length <= 0)
        return true;

    if (m_queue.size() < m_length)
        m_queue.append(name);
    else
        m_queue[m_currentIndex] = name;
    m_currentIndex = (m_currentIndex + 1) % m_length;
    return true;
}

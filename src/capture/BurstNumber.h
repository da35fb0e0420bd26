#pragma once

#include <QObject>

class GetCameraBurstNumberClient;
class SetCameraBurstNumberClient;

// The number of pictures a continuous shot takes on the camera. The count is
// stored (`burstNumber`) by the read itself; a failed read keeps the last.
// Lives on the GUI thread.
class BurstNumber : public QObject {
    Q_OBJECT
public:
    explicit BurstNumber(QObject* parent = nullptr);
    BurstNumber(QObject* parent, GetCameraBurstNumberClient& get, SetCameraBurstNumberClient& set);

    // Reads the camera's count; `counted` follows with the stored one.
    void read();
    // Stores `count` and sets it on the camera.
    void write(qint64 count);

signals:
    // The count stored after a read (there is none before the first one).
    void counted(qint64 count);

private:
    GetCameraBurstNumberClient& m_get;
    SetCameraBurstNumberClient& m_set;
};

#pragma once

#include <QObject>

#include <functional>

class SetCameraPropertySocketClient;

// One autofocus run of the camera at its current focus point. Lives on the
// GUI thread.
class Autofocus : public QObject {
    Q_OBJECT
public:
    // The camera property that starts a run.
    static constexpr long kProperty = 5011;

    explicit Autofocus(QObject* parent = nullptr);
    Autofocus(QObject* parent, SetCameraPropertySocketClient& property);

    // The value that starts a run on the camera in use (Canon counts down).
    static long startValue(bool canon) { return canon ? -1 : 1; }

    // Starts a run; `then` runs once the camera answered, whatever it said.
    void run(std::function<void()> then = {});

private:
    SetCameraPropertySocketClient& m_property;
};

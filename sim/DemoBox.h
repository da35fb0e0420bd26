#pragma once

#include <QString>
#include <memory>

class BoxSimulatorHost;

// The simulated box of --demo, on a free loopback port inside the process;
// zuno-remote and zuno-cli both use it.
class DemoBox {
public:
    DemoBox();
    ~DemoBox();

    // An empty personality picks the simulator's default camera.
    bool start(const QString& personality, QString* error);
    QString address() const;

private:
    std::unique_ptr<BoxSimulatorHost> m_host;
};

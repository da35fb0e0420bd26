/*
 * Answers the commands the box handles without a camera, by passing each code to the network list
 * or the firmware state. The simulator reaches it through two interfaces: as one service among
 * several for requests and resets, and as FirmwareControl for the reported versions.
 */
#include "sim/FirmwareControl.h"
#include "sim/FirmwareState.h"
#include "sim/NetworkList.h"
#include "sim/SimClock.h"
#include "sim/SimService.h"

namespace {

// The box's own commands, networks and firmware; they need no camera.
class BoxService : public SimService, public FirmwareControl {
public:
    std::optional<SimReply> handle(int code, const QByteArray& content,
                                   const SimContext& context) override {
        const qint64 now = context.clock.nowMs();
        switch (code) {
        case 1101:
            return m_networks.list();
        case 1102:
            return m_networks.join(content, now);
        case 1103:
            return m_networks.leave(now);
        case 1104:
            return m_networks.current(now);
        case 1018:
            return m_firmware.version(now);
        case 1047:
            return m_firmware.deviceVersion();
        case 1029:
            return m_firmware.md5Check(content);
        case 1019:
            return m_firmware.upload(content, now);
        default:
            // No value means the code is not handled here, so the simulator goes on to the camera;
            // a reply would end its search.
            return std::nullopt;
        }
    }

    // Fresh objects drop joined networks as well as any settings given through setFirmware().
    void reset(const SimContext&) override {
        m_networks = NetworkList();
        m_firmware = FirmwareState();
    }

    void setFirmware(const FirmwareSettings& settings) override {
        m_firmware.setSettings(settings);
    }
    FirmwareSettings firmware() const override { return m_firmware.settings(); }

private:
    NetworkList m_networks;
    FirmwareState m_firmware;
};

} // namespace

std::unique_ptr<SimService> makeBoxService() {
    return std::make_unique<BoxService>();
}

#pragma once

#include "sim/SimReply.h"

#include <QByteArray>
#include <memory>
#include <optional>
#include <vector>

struct Personality;
class SimClock;
class VirtualCamera;

// What a service may use while it answers: the camera (nothing for a box
// without camera), the box's clock and the seed of everything made up.
struct SimContext {
    VirtualCamera* camera;
    const SimClock& clock;
    quint32 seed;
};

// One area of the box's commands beyond identification and properties: the
// card and capture, live view and movies, the box's networks and firmware.
// Called with the simulator's lock held, one request at a time.
class SimService {
public:
    virtual ~SimService() = default;

    // nullopt when this service does not serve the code.
    virtual std::optional<SimReply> handle(int code, const QByteArray& content,
                                           const SimContext& context) = 0;

    // New files wait on the card: replies carry the event flag.
    virtual bool eventPending(const SimContext&) const { return false; }

    // A new personality (or seed) replaces the camera: start afresh.
    virtual void reset(const SimContext&) {}

    // Before any request is served: bring what the camera does on its own up
    // to the clock, so that its files are in every reply's event flag.
    virtual void advance(const SimContext&) {}

    // The box powered up again; the camera behind it went on as it was.
    virtual void restarted(const SimContext&) {}
};

using SimServiceList = std::vector<std::unique_ptr<SimService>>;

// Each area makes its own (CardService.cpp, LiveViewService.cpp, BoxService.cpp).
std::unique_ptr<SimService> makeCardService();
std::unique_ptr<SimService> makeLiveViewService();
std::unique_ptr<SimService> makeBoxService();

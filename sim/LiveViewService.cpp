#include "SimService.h"

namespace {

class LiveViewService : public SimService {
public:
    std::optional<SimReply> handle(int, const QByteArray&, const SimContext&) override {
        return std::nullopt;
    }
};

} // namespace

std::unique_ptr<SimService> makeLiveViewService() {
    return std::make_unique<LiveViewService>();
}

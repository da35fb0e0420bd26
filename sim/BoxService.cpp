#include "SimService.h"

namespace {

class BoxService : public SimService {
public:
    std::optional<SimReply> handle(int, const QByteArray&, const SimContext&) override {
        return std::nullopt;
    }
};

} // namespace

std::unique_ptr<SimService> makeBoxService() {
    return std::make_unique<BoxService>();
}

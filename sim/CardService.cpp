#include "SimService.h"

namespace {

class CardService : public SimService {
public:
    std::optional<SimReply> handle(int, const QByteArray&, const SimContext&) override {
        return std::nullopt;
    }
};

} // namespace

std::unique_ptr<SimService> makeCardService() {
    return std::make_unique<CardService>();
}

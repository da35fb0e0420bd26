#include "library/AlbumListingChain.h"

#include "link/commands/GetCameraListSocketClient.h"

void AlbumListingChain::start() {
    const Post post = poster(beginRun());
    GetCameraListSocketClient::sharedClient().getCameraList(
        [this, post](std::optional<QStringList> lines, OptionalError error) {
            // On the link thread: `this` is used only in the posted step,
            // which runs while the chain exists.
            post([this, lines = lines.value_or(QStringList()), failed = bool(error),
                  failure = error ? error->text() : QString()] {
                endRun();
                emit listed(lines, failed, failure);
            });
        });
}

/*
 * Lets a derived command supply just a code, a completion and a delivery thread; the brand word
 * becomes the content and the reply comes back through replyTextCompletion.
 */
#include "link/commands/MovieSwitchClient.h"

#include "link/table/CameraConfigModel.h"

SocketContent MovieSwitchClient::brandContent() {
    if (CameraConfigModel::isCanon())
        return QStringLiteral("canon");
    if (CameraConfigModel::isNikon())
        return QStringLiteral("nikon");
    return {};
}

void MovieSwitchClient::sendBrandContent(const QString& code, Completion<QString> completion,
                                         Delivery delivery) {
    startWith(code, brandContent(), replyTextCompletion(std::move(completion)), delivery);
}

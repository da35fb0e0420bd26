/*
 * Starts an autofocus run by writing one camera property; the reply comes back on the GUI thread,
 * where its text and error are both ignored.
 */
#include "capture/Autofocus.h"

#include "base/ThreadHop.h"
#include "link/commands/SetCameraPropertySocketClient.h"
#include "link/table/CameraConfigModel.h"

Autofocus::Autofocus(QObject* parent)
    : Autofocus(parent, SetCameraPropertySocketClient::sharedClient()) {}

Autofocus::Autofocus(QObject* parent, SetCameraPropertySocketClient& property)
    : QObject(parent)
    , m_property(property) {}

void Autofocus::run(std::function<void()> then) {
    m_property.setCameraPropertyWithRequestCMD(
        kProperty, startValue(CameraConfigModel::isCanon()),
        ThreadHop::toGuiThread(this).relay(
            [then = std::move(then)](std::optional<QString>, OptionalError) {
                // `then` is empty by default, and calling an empty std::function throws.
                if (then)
                    then();
            }));
}

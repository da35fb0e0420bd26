/*
 * Sends zoom steps and zoom positions to the camera through two command clients and brings each
 * answer back to the GUI thread before stored settings or signals are touched. The two are
 * separate commands, and zoomInAt() joins them by handing the step to moveTo() as its
 * continuation.
 */
#include "capture/LiveViewZoom.h"

#include "base/ThreadHop.h"
#include "base/ZUNODefaults.h"
#include "link/commands/SetLiveViewZoomSocketClient.h"
#include "link/commands/SetZoomPositionSocketClient.h"

LiveViewZoom::LiveViewZoom(QObject* parent)
    : LiveViewZoom(parent, SetLiveViewZoomSocketClient::sharedClient(),
                   SetZoomPositionSocketClient::sharedClient()) {}

LiveViewZoom::LiveViewZoom(QObject* parent, SetLiveViewZoomSocketClient& step,
                           SetZoomPositionSocketClient& position)
    : QObject(parent)
    , m_step(step)
    , m_position(position) {}

void LiveViewZoom::setStep(long step) {
    m_step.setLiveViewZoom(step, ThreadHop::toGuiThread(this).relay(
                                     [this, step](std::optional<QString>, OptionalError error) {
                                         // A failed command ends here without a signal, so a
                                         // listener that needs the step in force keeps the last
                                         // one announced.
                                         if (error)
                                             return;
                                         ZUNODefaults::setLiveViewZoom(qint64(step));
                                         emit stepChanged(step);
                                     }));
}

void LiveViewZoom::moveTo(const QString& position, std::function<void()> done) {
    m_position.setZoomPositionWithPosition(
        position, ThreadHop::toGuiThread(this).relay(
                      [done = std::move(done)](std::optional<QString>, OptionalError) {
                          // An empty function is allowed; calling it would throw
                          // std::bad_function_call.
                          if (done)
                              done();
                      }));
}

void LiveViewZoom::zoomInAt(const QString& position, long step) {
    // The step goes out only once the move is answered, and even when the move failed, as moveTo()
    // drops the error.
    moveTo(position, [this, step] { setStep(step); });
}

#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <utility>

// Runs `work` on the GUI thread, later, and only while `target` still exists.
// For completions that arrive on the link thread and touch a screen.
template <class Widget, class Work> void onGuiThread(QPointer<Widget> target, Work work) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [target = std::move(target), work = std::move(work)]() mutable {
            if (target)
                work(target.data());
        },
        Qt::QueuedConnection);
}

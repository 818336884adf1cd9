#include "app/gui/window_queue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

namespace mv {

namespace {

constexpr QEvent::Type kDrain = QEvent::User;

}  // namespace

bool onWindowThreadNow() {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

void WindowQueue::run(std::function<void()> f) {
    if (onWindowThreadNow()) {
        f();
        return;
    }
    post(std::move(f));
}

void WindowQueue::post(std::function<void()> f) {
    // Made before the lock is taken, so that its release on the window thread comes after.
    auto* wake = new QEvent(kDrain);
    bool postWake = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(f));
        postWake = !drainPosted_;
        drainPosted_ = true;
    }
    if (postWake) {
        QCoreApplication::postEvent(this, wake);
    } else {
        delete wake;
    }
}

void WindowQueue::drain() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        work.swap(queue_);
        drainPosted_ = false;
    }
    // In order; a box shown by one of them runs a nested loop, in which later work arrives by
    // a new wake event.
    for (auto& f : work) f();
}

bool WindowQueue::event(QEvent* event) {
    // A wake event was made by the sender before it released this mutex and handed the event to
    // Qt's queue, whose lock the thread checker cannot see: taking the mutex first orders this
    // thread's reading of the event after its making.
    { std::lock_guard<std::mutex> lock(mutex_); }
    if (event->type() == kDrain) {
        drain();
        return true;
    }
    return QObject::event(event);
}

}  // namespace mv

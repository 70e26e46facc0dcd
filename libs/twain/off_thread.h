#pragma once

#include <QEventLoop>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

// Runs blocking scanner work on a worker thread while this thread keeps handling its events, so
// windows repaint and Cancel can be pressed. Returns the work's result. When the application quits
// meanwhile (which ends every running event loop), stop() makes the work end soon.
template <typename Work> auto runOffThread(Work work, const std::function<void()>& stop) -> decltype(work())
{
    std::optional<decltype(work())> result;
    std::atomic<bool> done = false;
    QEventLoop loop;
    std::thread worker([&] {
        result.emplace(work());
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    if (!done) stop();
    worker.join();
    return std::move(*result);
}

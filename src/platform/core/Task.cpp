/*
 * Owns coroutine frames and hands suspended ones to the engine's scheduler. A Task destroys its
 * frame unless Release has given it away, and each awaiter passes on its handle with a time, a
 * frame number or a predicate to wait for.
 */
#include "platform/core/Task.h"

#include <exception>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace zarvel::platform {

void Task::promise_type::unhandled_exception() noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Get().error("task ended by exception: {}", e.what());
    } catch (...) {
        Log::Get().error("task ended by unknown exception");
    }
}

Task& Task::operator=(Task&& o) noexcept {
    if (this != &o) {
        // The old frame must go first, or overwriting its handle would leak it.
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = {};
    }
    return *this;
}

Task::~Task() {
    if (handle_) handle_.destroy();
}

void Seconds::await_suspend(Task::Handle h) const {
    Engine::Get().ScheduleTask(h, Time::time + seconds, -1, nullptr);
}

void NextFrame::await_suspend(Task::Handle h) const {
    Engine::Get().ScheduleTask(h, 0, Time::frameCount, nullptr);
}

void Until::await_suspend(Task::Handle h) const {
    // await_ready has already tried the predicate, so only a false one gets here.
    Engine::Get().ScheduleTask(h, 0, -1, predicate);
}

}  // namespace zarvel::platform

#pragma once
#include <coroutine>
#include <functional>

namespace zarvel::platform {

class Behaviour;

// A step-wise task: a C++20 coroutine that resumes on the main loop after
// co_await Seconds(t), NextFrame() or Until(predicate). Start it with
// Behaviour::StartTask; it dies with its owner (destroyed or deactivated).
class Task {
public:
    struct promise_type {
        Behaviour* owner = nullptr;
        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    Task(Task&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Task& operator=(Task&& o) noexcept;
    Task(const Task&) = delete;
    ~Task();

    // Hands the coroutine over to the scheduler (the Task becomes empty).
    Handle Release() {
        auto h = handle_;
        handle_ = {};
        return h;
    }

private:
    explicit Task(Handle h) : handle_(h) {}
    Handle handle_{};
};

// Resumes after t seconds of game time.
struct Seconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes on the first frame on which the predicate holds (checked once a frame).
struct Until {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(Task::Handle h) const;
    void await_resume() const noexcept {}
};

}  // namespace zarvel::platform

// Timed routines written as C++ coroutines, so that a "wait n seconds, then ..."
// loop reads top to bottom:
//
//   engine::Routine Countdown() {
//     while (!gameOver) {
//       co_await engine::WaitForSeconds(1);
//       --counter;
//     }
//   }
//   ...
//   StartRoutine(Countdown());
//
// A routine belongs to a behaviour (StartRoutine) and is stopped when its owner is
// destroyed or the scene changes. It runs at once up to its first wait, then is
// resumed on the engine clock after the behaviours' Update.
#pragma once
#include <coroutine>
#include <exception>
#include <utility>

namespace engine {

class Routine {
 public:
  struct promise_type {
    double wakeAt = 0;       // engine time at which to resume
    bool waitFrame = false;  // resume on the next frame whatever the time
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    // Passed on to the engine, which logs it; the routine then ends.
    void unhandled_exception() { std::rethrow_exception(std::current_exception()); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool Done() const { return !handle_ || handle_.done(); }
  void Resume() { handle_.resume(); }
  promise_type& Promise() { return handle_.promise(); }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// Suspends the routine for `seconds` of engine time.
struct WaitForSeconds {
  explicit WaitForSeconds(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Suspends the routine until the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

}  // namespace engine

// Batches of tasks on a few threads (see WorkerPool.h).
#include "platform/sdl/WorkerPool.h"

#include <algorithm>

#include "engine/Threads.h"

namespace platform_sdl {

// Shares one batch between worker threads and the thread in Finish. Add and AddForCaller fill two
// queues, which Work and Finish drain through RunUnlocked. mutex_ guards both queues, running_ and
// stopping_; queued_ wakes workers and changed_ wakes Finish. A task from tasks_ counts in
// running_ until it returns, so whatever it adds is queued before Finish can see the batch as
// done.
WorkerPool::WorkerPool(int threads) : threads_(std::max(0, threads)) {}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, so a worker between testing its condition and falling asleep cannot
    // miss the wake-up.
    stopping_ = true;
  }
  queued_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

int WorkerPool::DefaultThreads() {
  if (!engine::kThreadsAvailable) return 0;
  int cores = static_cast<int>(std::thread::hardware_concurrency());
  // An unknown core count is reported as 0, which gives -1 and is clamped to 0; 8 cores give 4.
  return std::clamp(cores - 1, 0, 4);
}

void WorkerPool::Add(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    // A thread starts only when the work outnumbers the threads: with one worker busy and one task
    // queued, min(4, 2) exceeds 1 and a second starts.
    if (static_cast<int>(workers_.size()) < std::min<int>(threads_, static_cast<int>(tasks_.size() + running_)))
      workers_.emplace_back([this] { Work(); });
  }
  queued_.notify_one();
  if (threads_ == 0) changed_.notify_one();
}

void WorkerPool::AddForCaller(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    callerTasks_.push_back(std::move(task));
  }
  changed_.notify_one();
}

void WorkerPool::Finish() {
  std::unique_lock lock(mutex_);
  while (true) {
    if (!callerTasks_.empty()) {
      RunUnlocked(callerTasks_, lock);
    } else if (threads_ == 0 && !tasks_.empty()) {
      ++running_;
      RunUnlocked(tasks_, lock);
      --running_;
    } else if (tasks_.empty() && running_ == 0) {
      return;
    } else {
      changed_.wait(lock);
    }
  }
}

// Runs the first task of `queue` with the lock released.
void WorkerPool::RunUnlocked(std::deque<std::function<void()>>& queue, std::unique_lock<std::mutex>& lock) {
  std::function<void()> task = std::move(queue.front());
  queue.pop_front();
  lock.unlock();
  task();
  lock.lock();
}

void WorkerPool::Work() {
  std::unique_lock lock(mutex_);
  while (true) {
    queued_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
    // Tasks still queued at this point are dropped without being run.
    if (stopping_) return;
    ++running_;
    RunUnlocked(tasks_, lock);
    if (--running_ == 0 && tasks_.empty()) changed_.notify_one();
  }
}

}  // namespace platform_sdl

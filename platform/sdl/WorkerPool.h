// A few threads that run the tasks of one batch while the thread that hands them
// out waits, running what only it may run (tasks the workers hand back to it, such
// as making textures), then returns once every task has finished. The threads
// start with the first task and sleep on a condition between batches.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform_sdl {

class WorkerPool {
 public:
  // Up to `threads` threads (0: the waiting thread runs every task itself).
  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues a task for the workers; tasks may add tasks of the same batch.
  void Add(std::function<void()> task);
  // Queues a task for the thread in Finish (from any thread, during a batch).
  void AddForCaller(std::function<void()> task);
  // Runs the tasks handed back (with no threads, every task) until every task
  // added has finished.
  void Finish();

  int Threads() const { return threads_; }
  // min(4, cores - 1): a few threads beside the one drawing.
  static int DefaultThreads();

 private:
  void Work();
  static void RunUnlocked(std::deque<std::function<void()>>& queue, std::unique_lock<std::mutex>& lock);

  const int threads_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable queued_, changed_;
  std::deque<std::function<void()>> tasks_, callerTasks_;
  std::size_t running_ = 0;
  bool stopping_ = false;
};

}  // namespace platform_sdl

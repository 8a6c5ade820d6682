// tests/support/Deadline.h -- a watchdog for test cases that could hang on a broken reader.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace Testing {

#ifdef __EMSCRIPTEN__
// The web build's tests run without threads, so there is no watchdog there: a case that hangs
// meets the time limit of the test run itself.
class Deadline {
 public:
  Deadline(std::string, std::chrono::seconds) {}
};
#else
// Ends the test program when a case runs past its limit: a reader that waits for a writer or a
// device would otherwise hang the whole run, and work that grows with its input would take minutes.
class Deadline {
 public:
  Deadline(std::string what, std::chrono::seconds limit)
      : watcher_([this, what = std::move(what), limit] {
          std::unique_lock lock(mutex_);
          if (!done_changed_.wait_for(lock, limit, [this] { return done_; })) {
            std::fprintf(stderr, "%s: still running after %lld s\n", what.c_str(),
                         static_cast<long long>(limit.count()));
            std::_Exit(1);
          }
        }) {}
  ~Deadline() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_changed_.notify_one();
    watcher_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_changed_;
  bool done_ = false;
  std::thread watcher_;
};
#endif

}  // namespace Testing

#include "platform/posix/write_behind.h"

#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/posix/process_helper.h"

namespace veltrix::posix {

class Writer {
 public:
  void Start(WriteJob& job) {
    std::lock_guard lock(mutex_);
    job.Done = false;
    job.By = this;
    queue_.push_back(&job);
    changed_.notify_all();
  }

  void Wait(WriteJob& job) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return job.Done; });
  }

  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return !queue_.empty(); });
      WriteJob& job = *queue_.front();
      queue_.pop_front();
      lock.unlock();
      bool written = WriteAll(job.Fd, job.Data);
      int error = errno;
      lock.lock();
      if (!written) job.Error = error;
      job.Done = true;
      changed_.notify_all();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<WriteJob*> queue_;
};

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;  // a write that takes nothing would never end
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void StartWrite(WriteJob& job) {
  Writer* writer = ProcessHelper<Writer>();
  if (writer != nullptr) return writer->Start(job);
  if (!WriteAll(job.Fd, job.Data)) job.Error = errno;
}

void WaitForWrite(WriteJob& job) {
  if (job.By == nullptr) return;
  job.By->Wait(job);
  job.By = nullptr;  // the next wait, with no write started since, need not ask the writer
}

}  // namespace veltrix::posix

#include "platform/posix/checks_ahead.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "platform/posix/check_open.h"

namespace veltrix::posix {

namespace {

struct TAsked {
  std::string Source;
  std::string CopyRoot;
  std::string Relative;
};

struct TRead {
  TSideAhead Source;
  TSideAhead Copy;
};

// Reads side's head, up to headBytes, where it opened; a read that gives less than asked is
// followed by another until the end of the file.
void ReadHead(TSideAhead& side, size_t headBytes) {
  if (side.Opened.Outcome != TCheckOpen::kOpened) return;
  const auto size = static_cast<size_t>(side.Opened.Size > 0 ? side.Opened.Size : 0);
  side.Head.resize(size < headBytes ? size : headBytes);
  size_t got = 0;
  while (got < side.Head.size()) {
    size_t n = 0;
    errno = 0;
    if (!side.Opened.File->Read(side.Head.data() + got, side.Head.size() - got, n)) {
      side.HeadFailed = true;
      side.HeadError = errno != 0 ? std::strerror(errno) : std::string();
      break;
    }
    if (n == 0) break;
    got += n;
  }
  side.Head.resize(got);
}

// Memory ordering: asked_, read_, busy_ and the waiting flags are reached only under mutex_,
// whose release by one thread and acquisition by the other order every comparison's contents (its
// files, its heads) between them. A file is used by one thread at a time: the worker's until it is
// handed over.
//
// Each side sleeps only when it has nothing to do, and is woken only once a few comparisons wait
// for it (or it would wait for ever): a wake for each file would cost more than its reads.
class PosixChecksAhead : public ChecksAhead {
 public:
  PosixChecksAhead(size_t headBytes, long utcOffset)
      : headBytes_(headBytes), openers_(utcOffset), worker_([this] { Work(); }) {}

  ~PosixChecksAhead() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    askedReady_.notify_one();
    worker_.join();
  }

  void Ask(const std::string& source, const std::string& copyRoot,
           const std::string& relative) override {
    bool wake = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      asked_.push_back({source, copyRoot, relative});
      wake = workerWaiting_ && asked_.size() >= kWakeAfter;
    }
    if (wake) askedReady_.notify_one();
  }

  void Take(TSideAhead& source, TSideAhead& copy) override {
    std::unique_lock<std::mutex> lock(mutex_);
    if (read_.empty()) {
      if (workerWaiting_) askedReady_.notify_one();
      mainWaiting_ = true;
      readReady_.wait(lock,
                      [this] { return !read_.empty() && (read_.size() >= kWakeAfter || Idle()); });
      mainWaiting_ = false;
    }
    source = std::move(read_.front().Source);
    copy = std::move(read_.front().Copy);
    read_.pop_front();
  }

 private:
  // Comparisons waiting before a sleeping side is woken.
  static constexpr size_t kWakeAfter = 8;

  // Whether the worker has nothing more to read; under mutex_.
  bool Idle() const { return asked_.empty() && !busy_; }

  void Work() {
    for (;;) {
      TAsked asked;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        busy_ = false;
        if (asked_.empty() && !stop_) {
          if (mainWaiting_) readReady_.notify_one();
          workerWaiting_ = true;
          askedReady_.wait(lock, [this] { return stop_ || !asked_.empty(); });
          workerWaiting_ = false;
        }
        if (stop_) return;
        asked = std::move(asked_.front());
        asked_.pop_front();
        busy_ = true;
      }
      TRead read;
      read.Source.Opened = openers_.OpenSource(asked.Source);
      ReadHead(read.Source, headBytes_);
      if (!asked.CopyRoot.empty()) {
        read.Copy.Opened = openers_.OpenCopy(asked.CopyRoot, asked.Relative);
        ReadHead(read.Copy, headBytes_);
      }
      bool wake = false;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        read_.push_back(std::move(read));
        wake = mainWaiting_ && (read_.size() >= kWakeAfter || asked_.empty());
      }
      if (wake) readReady_.notify_one();
    }
  }

  const size_t headBytes_;
  CheckOpeners openers_;  // the worker's alone
  std::mutex mutex_;
  std::condition_variable askedReady_;
  std::condition_variable readReady_;
  std::deque<TAsked> asked_;
  std::deque<TRead> read_;
  bool busy_ = false;  // the worker reads a comparison it took
  bool workerWaiting_ = false;
  bool mainWaiting_ = false;
  bool stop_ = false;
  std::thread worker_;  // last: it starts once every member above is made
};

}  // namespace

std::unique_ptr<ChecksAhead> OpenChecksAhead(size_t headBytes, long utcOffset) {
  return std::make_unique<PosixChecksAhead>(headBytes, utcOffset);
}

}  // namespace veltrix::posix

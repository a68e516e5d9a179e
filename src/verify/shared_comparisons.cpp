/*
 * Spreads a batch of comparisons over the calling thread and at most one helper, both taking
 * indexes from the atomic next_ until it passes count. RunAll opens a batch under mutex_ and works
 * beside the helper. It then closes the batch and waits on left_ until the helper is out, and only
 * then clears work_ and takes the helper's failure.
 */
#include "verify/shared_comparisons.h"

#include <system_error>
#include <utility>

namespace veltrix {

TSharedComparisons::TSharedComparisons(std::unique_ptr<CheckOpener> helperOpener) {
  if (helperOpener == nullptr) return;
  helperOpener_ = std::move(helperOpener);
  helperBuffers_ = std::make_unique<TCompareBuffers>();
  try {
    // The lambda captures this, so every member it reads must already be made. Where the thread
    // cannot start, the opener and buffers are released and RunAll compares alone.
    helper_ = std::thread([this] { Help(); });
  } catch (const std::system_error&) {
    // No thread to be had: the calling thread compares everything, as it would with one processor.
    helperOpener_.reset();
    helperBuffers_.reset();
  }
}

TSharedComparisons::~TSharedComparisons() {
  if (!helper_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  wake_.notify_one();
  helper_.join();
}

void TSharedComparisons::RunAll(size_t count, CheckOpener& own, TCompareBuffers& ownBuffers,
                                const TWork& work) {
  if (!helper_.joinable() || count < 2) {
    for (size_t i = 0; i < count; ++i) work(i, own, ownBuffers);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    work_ = &work;
    count_ = count;
    // Resetting here is sound: the previous RunAll returned only after the helper left, so no
    // thread is taking indexes.
    next_.store(0, std::memory_order_relaxed);
    open_ = true;
    ++batch_;
  }
  wake_.notify_one();
  std::exception_ptr failure;
  try {
    for (size_t i; (i = next_.fetch_add(1, std::memory_order_relaxed)) < count;) {
      work(i, own, ownBuffers);
    }
  } catch (...) {
    failure = std::current_exception();
    next_.store(count, std::memory_order_relaxed);  // the helper begins no other
  }
  {
    std::unique_lock<std::mutex> lock(mutex_);
    open_ = false;
    left_.wait(lock, [this] { return !helperIn_; });
    work_ = nullptr;
    if (failure == nullptr) failure = helperFailure_;
    helperFailure_ = nullptr;
  }
  if (failure != nullptr) std::rethrow_exception(failure);
}

void TSharedComparisons::Help() {
  unsigned long long joined = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // joined keeps the helper from entering a batch twice: after it leaves, open_ stays true until
    // the calling thread closes the batch.
    wake_.wait(lock, [&] { return ending_ || (open_ && batch_ != joined); });
    if (ending_) return;
    joined = batch_;
    helperIn_ = true;
    const TWork& work = *work_;
    const size_t count = count_;
    lock.unlock();
    std::exception_ptr failure;
    try {
      for (size_t i; (i = next_.fetch_add(1, std::memory_order_relaxed)) < count;) {
        work(i, *helperOpener_, *helperBuffers_);
      }
    } catch (...) {
      failure = std::current_exception();
      next_.store(count, std::memory_order_relaxed);  // the calling thread begins no other
    }
    lock.lock();
    helperFailure_ = failure;
    helperIn_ = false;
    left_.notify_one();
  }
}

}  // namespace veltrix

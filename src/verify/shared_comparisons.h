// A check's comparisons shared between the thread that checks and one helper thread: most of a
// medium's files are small, and each costs the system more (two files opened, read and closed)
// than the program, so two processors compare nearly twice the files. The check itself stays on
// its thread: which files, in which order, their verdicts counted, written and kept. The helper
// only opens, reads and compares.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/file_system.h"
#include "verify/compare.h"

namespace veltrix {

class TSharedComparisons {
 public:
  // A comparison of a batch: the index of what to compare, and the opener and the buffers of the
  // thread that compares it.
  using TWork = std::function<void(size_t index, CheckOpener& opener, TCompareBuffers& buffers)>;

  // helperOpener: the helper's own (FileSystem::NewCheckOpener); null, or where no thread can be
  // started, every comparison runs on the calling thread.
  explicit TSharedComparisons(std::unique_ptr<CheckOpener> helperOpener);
  TSharedComparisons(const TSharedComparisons&) = delete;
  TSharedComparisons& operator=(const TSharedComparisons&) = delete;
  // Tells the helper to end, and waits until it has.
  ~TSharedComparisons();

  // Runs work for every index below count, each once, on the calling thread (with own and
  // ownBuffers) and on the helper's; returns once every one is done. The calling thread never
  // waits for the helper to begin, only for a comparison it has begun to end. Where a comparison
  // throws, no other is begun, and what it threw is thrown here once neither thread runs any.
  void RunAll(size_t count, CheckOpener& own, TCompareBuffers& ownBuffers, const TWork& work);

 private:
  void Help();

  // The helper's own, made only where there is one.
  std::unique_ptr<CheckOpener> helperOpener_;
  std::unique_ptr<TCompareBuffers> helperBuffers_;

  // A batch is handed to the helper under mutex_, which orders everything the calling thread
  // wrote before (the work and what it compares) before the helper's reading of it; the helper
  // leaves the batch under mutex_, which orders its results before the calling thread's reading
  // of them once it has seen helperIn_ false.
  std::mutex mutex_;
  std::condition_variable wake_;  // the helper waits here for a batch, or the end
  std::condition_variable left_;  // the calling thread waits here for the helper to leave one
  const TWork* work_ = nullptr;   // the open batch's
  size_t count_ = 0;
  unsigned long long batch_ = 0;  // how many batches were opened
  bool open_ = false;             // the helper may join the batch
  bool helperIn_ = false;         // the helper works on the batch
  bool ending_ = false;
  std::exception_ptr helperFailure_;
  // The next index to compare, taken by either thread: each index is taken once, and nothing
  // else is ordered by it, so relaxed order is enough. Set anew only while the helper is out.
  std::atomic<size_t> next_{0};

  std::thread helper_;  // last: started once the rest is made
};

}  // namespace veltrix

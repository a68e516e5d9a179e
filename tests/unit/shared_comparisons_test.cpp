// A check's comparisons shared with a helper thread: each is run once, whichever thread takes it,
// and a failure on either thread ends the batch and reaches the check.
#include "verify/shared_comparisons.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace veltrix {
namespace {

// An opener that opens nothing: the threads are told apart by which one they were handed.
class NoOpener final : public CheckOpener {
 public:
  TOpenedForCheck OpenSource(const std::string&) override { return {}; }
  TOpenedForCheck OpenCopy(const std::string&, const std::string&) override { return {}; }
  std::string LastErrorText() override { return {}; }
};

// A flag one thread raises and another waits for, a while at most: a test that waits in vain
// fails instead of hanging.
class Signal {
 public:
  void Raise() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      raised_ = true;
    }
    raised_cv_.notify_all();
  }
  bool Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    return raised_cv_.wait_for(lock, std::chrono::seconds(30), [this] { return raised_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable raised_cv_;
  bool raised_ = false;
};

struct SharedComparisonsTest : ::testing::Test {
  NoOpener own;
  TCompareBuffers buffers;
};

TEST_F(SharedComparisonsTest, EachComparisonRunsOnceWhicheverThreadTakesIt) {
  auto opener = std::make_unique<NoOpener>();
  const CheckOpener* helperOpener = opener.get();
  TSharedComparisons shared(std::move(opener));
  // Batches of several sizes, one after another, each the same work sharing its own counts.
  for (size_t count : {0u, 1u, 2u, 7u, 512u, 3u, 1000u}) {
    std::vector<std::atomic<int>> runs(count);
    std::vector<const CheckOpener*> by(count);
    shared.RunAll(count, own, buffers,
                  [&](size_t i, CheckOpener& opener, TCompareBuffers& compareBuffers) {
                    runs[i].fetch_add(1);
                    by[i] = &opener;
                    // Each thread has buffers of its own: the calling thread's are the ones given.
                    EXPECT_EQ(&opener == &own, &compareBuffers == &buffers);
                  });
    for (size_t i = 0; i < count; ++i) {
      EXPECT_EQ(runs[i].load(), 1) << "batch of " << count << ", index " << i;
      EXPECT_TRUE(by[i] == &own || by[i] == helperOpener);
    }
  }
}

TEST_F(SharedComparisonsTest, TheHelperComparesWhileTheCallingThreadIsHeldUp) {
  auto opener = std::make_unique<NoOpener>();
  const CheckOpener* helperOpener = opener.get();
  TSharedComparisons shared(std::move(opener));
  Signal helped;
  std::atomic<int> byHelper{0};
  shared.RunAll(100, own, buffers, [&](size_t, CheckOpener& opener, TCompareBuffers&) {
    if (&opener == helperOpener) {
      byHelper.fetch_add(1);
      helped.Raise();
    } else {
      // The calling thread's first comparison lasts until the helper has done one.
      static_cast<void>(helped.Wait());
    }
  });
  EXPECT_GT(byHelper.load(), 0);
}

TEST_F(SharedComparisonsTest, AFailureOnEitherThreadEndsTheBatchAndReachesTheCaller) {
  auto opener = std::make_unique<NoOpener>();
  const CheckOpener* helperOpener = opener.get();
  TSharedComparisons shared(std::move(opener));
  for (const bool onHelper : {true, false}) {
    SCOPED_TRACE(onHelper ? "the helper fails" : "the calling thread fails");
    Signal failing;
    std::atomic<int> begun{0};
    auto work = [&](size_t, CheckOpener& opener, TCompareBuffers&) {
      begun.fetch_add(1);
      const bool helperThread = &opener == helperOpener;
      if (helperThread == onHelper) {
        failing.Raise();
        throw std::runtime_error(onHelper ? "helper" : "caller");
      }
      // The other thread goes on until the failure, and begins nothing after it.
      static_cast<void>(failing.Wait());
    };
    constexpr int kCount = 100000;
    try {
      shared.RunAll(kCount, own, buffers, work);
      ADD_FAILURE() << "no failure reached the caller";
    } catch (const std::runtime_error& failure) {
      EXPECT_EQ(std::string(failure.what()), onHelper ? "helper" : "caller");
    }
    EXPECT_LT(begun.load(), kCount);
    // The next batch runs whole.
    std::atomic<int> runs{0};
    shared.RunAll(50, own, buffers, [&](size_t, CheckOpener&, TCompareBuffers&) { ++runs; });
    EXPECT_EQ(runs.load(), 50);
  }
}

TEST_F(SharedComparisonsTest, WithoutAHelperTheCallingThreadComparesEverythingInOrder) {
  TSharedComparisons alone(nullptr);
  std::vector<size_t> order;
  alone.RunAll(5, own, buffers, [&](size_t i, CheckOpener& opener, TCompareBuffers&) {
    EXPECT_EQ(&opener, &own);
    order.push_back(i);
  });
  EXPECT_EQ(order, (std::vector<size_t>{0, 1, 2, 3, 4}));
}

}  // namespace
}  // namespace veltrix

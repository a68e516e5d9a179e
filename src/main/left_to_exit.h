// What the run's last act hands to the process's end instead of freeing: a medium's records hold
// a string or two for each of its files, and freeing a million of them one by one costs more than
// the rest of a check's ending. The objects are moved onto the heap when the guard goes, and kept
// there, reachable from a pointer that is never freed (so a leak checker sees no leak), until the
// process ends.
#pragma once

#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace veltrix {

namespace detail {

// Everything left to the process's end, never destroyed.
inline std::vector<std::shared_ptr<void>>& LeftToExit() {
  static auto* left = new std::vector<std::shared_ptr<void>>();
  return *left;
}

}  // namespace detail

// Takes objects, by reference, as they are when the guard goes out of scope: declared after them,
// it goes before them, and they are left empty (moved from) for their own destructors. Only for
// the run's last act, after which the process ends: each run that uses it keeps what it left.
template <typename... T>
class TLeftToExit {
 public:
  explicit TLeftToExit(T&... objects) : objects_(objects...) {}
  TLeftToExit(const TLeftToExit&) = delete;
  TLeftToExit& operator=(const TLeftToExit&) = delete;
  ~TLeftToExit() {
    std::apply([](T&... objects) { (Leave(objects), ...); }, objects_);
  }

 private:
  template <typename U>
  static void Leave(U& object) {
    try {
      detail::LeftToExit().push_back(std::make_shared<U>(std::move(object)));
    } catch (...) {
      // Without room to keep it, it is freed where it stands, as any object is.
    }
  }

  std::tuple<T&...> objects_;
};

}  // namespace veltrix

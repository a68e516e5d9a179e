// Integer arithmetic with the overflow test that every count and size of the run goes through.
#pragma once

#include <cstdint>

#include "util/failure.h"

namespace veltrix {

template <typename T>
T CheckedAdd(T a, T b) {
  T r;
  if (__builtin_add_overflow(a, b, &r)) throw EIntOverflow("Arithmetic overflow");
  return r;
}

template <typename T>
T CheckedSub(T a, T b) {
  T r;
  if (__builtin_sub_overflow(a, b, &r)) throw EIntOverflow("Arithmetic overflow");
  return r;
}

template <typename T>
T CheckedMul(T a, T b) {
  T r;
  if (__builtin_mul_overflow(a, b, &r)) throw EIntOverflow("Arithmetic overflow");
  return r;
}

}  // namespace veltrix

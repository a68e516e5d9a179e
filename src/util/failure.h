// The failures a run can end with. Each kind is a class of its own so that the report of an
// unhandled failure can name it; where one is caught (the pending-subdirectory allocation, a
// script's publishing), the catch says what it keeps.
#pragma once

#include <stdexcept>
#include <string>

namespace veltrix {

class EFailure : public std::runtime_error {
 public:
  EFailure(const char* className, const std::string& message);
  const char* ClassName() const { return className_; }
  // Where in the code the failure was raised.
  const void* Address() const { return address_; }

 private:
  const char* className_;
  const void* address_;
};

#define VELTRIX_FAILURE_KIND(Name)                                          \
  class Name : public EFailure {                                            \
   public:                                                                  \
    explicit Name(const std::string& message) : EFailure(#Name, message) {} \
  }

VELTRIX_FAILURE_KIND(EInOutError);    // a console write or a text-file operation failed
VELTRIX_FAILURE_KIND(EIntOverflow);   // a count or size left its integer range
VELTRIX_FAILURE_KIND(EConvertError);  // a packed date-time that is no calendar date-time
VELTRIX_FAILURE_KIND(EOutOfMemory);   // memory exhausted
VELTRIX_FAILURE_KIND(EControlC);      // the user asked the run to stop

#undef VELTRIX_FAILURE_KIND

}  // namespace veltrix

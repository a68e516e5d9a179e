#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "platform/platform.h"

int main(int argc, char** argv) {
  // Times and date texts in the tests are those of UTC and of English (United States).
  setenv("TZ", "UTC", 1);
  setenv("LC_ALL", "C", 1);
  tzset();
  ::testing::InitGoogleTest(&argc, argv);
  char name[] = "VeltrixDate";
  char* args[] = {name, nullptr};
  std::unique_ptr<veltrix::Platform> platform = veltrix::CreateOsPlatform(1, args);
  veltrix::Platform::Install(platform.get());
  return RUN_ALL_TESTS();
}

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "main/platform_in_use.h"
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
  // As the program does when it starts: a phase a test runs on its own asks the platform in use.
  veltrix::HandPlatformInUseToUtil();
  return RUN_ALL_TESTS();
}

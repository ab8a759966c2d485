#include <gtest/gtest.h>

#include "runtime/core/Log.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Tests check log lines through LogCapture; keep the console readable.
  if (!std::getenv("STARWAKE_TEST_LOG")) Log::SetQuiet(true);
  return RUN_ALL_TESTS();
}

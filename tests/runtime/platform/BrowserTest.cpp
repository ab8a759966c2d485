// Web pages open only for http and https addresses, through the opener, never a shell.
#include <gtest/gtest.h>

#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/platform/Browser.h"

namespace {

// Puts a recording lambda in place of the opener, so no browser starts, then passes OpenURL two
// good addresses and nine bad ones. The recorded list shows what got through, and the captured log
// shows the refusals.
TEST(BrowserTest, OnlyWebAddressesReachTheOpener) {
  Runtime rt;
  std::vector<std::string> opened;
  Browser::SetOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  LogCapture log;
  EXPECT_TRUE(Browser::OpenURL("https://example.org/privacy?x=1"));
  EXPECT_TRUE(Browser::OpenURL("http://localhost:8080/"));
  for (const char* bad :
       {"", "file:///etc/passwd", "javascript:alert(1)", "https://", "https://a b",
        "https://x;rm -rf ~", "ftp://host/", "--help", "https://x\n--y"})
    EXPECT_FALSE(Browser::OpenURL(bad)) << bad;
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/privacy?x=1",
                                              "http://localhost:8080/"}));
  // One warning for each refused address, the empty one included: nine entries, nine warnings.
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 9);
}

}  // namespace

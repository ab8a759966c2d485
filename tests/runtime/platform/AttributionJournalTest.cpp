// The attribution journal: one JSON line per event, appended, waiting in memory while the file
// cannot be written.
#include <gtest/gtest.h>

#include <fstream>

#include "TempDir.h"
#include "runtime/core/Log.h"
#include "runtime/platform/AttributionJournal.h"

namespace {

// Appends events through journals on paths in a temporary folder and reads the file back line by
// line, so the stored text itself is compared. The tests cover a file that can be written, a path
// that is blocked and later freed, and a journal with no path at all. Lines gives an empty list
// for a file that does not open.
std::vector<std::string> Lines(const std::filesystem::path& file) {
  std::vector<std::string> out;
  std::ifstream in(file);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST(AttributionJournalTest, EachEventIsOneLineWithNameTimeAndConsent) {
  TempDir dir;
  AttributionJournal journal(dir.path() / "attribution.jsonl");
  EXPECT_TRUE(journal.Append("20_game_launch", 1741944413589, true));
  EXPECT_TRUE(journal.Append("a \"quoted\" name", 0, false));
  // A second journal on the same path must add after the two lines already there, not start the
  // file again.
  AttributionJournal again(dir.path() / "attribution.jsonl");
  again.Append("later", 1000, true);
  EXPECT_EQ(Lines(dir.path() / "attribution.jsonl"),
            (std::vector<std::string>{
                R"({"name":"20_game_launch","time":"2025-03-14T09:26:53.589Z","consent":true})",
                R"({"name":"a \"quoted\" name","time":"1970-01-01T00:00:00.000Z","consent":false})",
                R"({"name":"later","time":"1970-01-01T00:00:01.000Z","consent":true})"}));
}

TEST(AttributionJournalTest, LinesWaitWhileTheFileCannotBeWrittenWithOneWarning) {
  TempDir dir;
  std::filesystem::path file = dir.path() / "attribution.jsonl";
  // A folder standing at the journal's path makes opening it for writing fail until the folder is
  // removed below.
  std::filesystem::create_directory(file);
  AttributionJournal journal(file);
  LogCapture log;
  EXPECT_FALSE(journal.Append("one", 0, true));
  EXPECT_FALSE(journal.Append("two", 0, true));
  EXPECT_EQ(journal.pending(), 2u);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
  std::filesystem::remove(file);
  EXPECT_TRUE(journal.Append("three", 0, true));
  // The append that succeeds also writes the two waiting lines, so one call brings three lines.
  EXPECT_EQ(Lines(file).size(), 3u);
  EXPECT_EQ(journal.pending(), 0u);
}

TEST(AttributionJournalTest, WaitingLinesAreBounded) {
  AttributionJournal memory{std::filesystem::path()};
  // Ten appends past the limit: the count must stop at MAX_PENDING instead of growing with them.
  for (size_t i = 0; i < AttributionJournal::MAX_PENDING + 10; ++i) memory.Append("e", 0, true);
  EXPECT_EQ(memory.pending(), AttributionJournal::MAX_PENDING);
}

}  // namespace

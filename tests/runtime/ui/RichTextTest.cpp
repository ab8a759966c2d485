// The colour-tag parser as a table: each case's runs written as "text" (plain) or
// "#RRGGBBAA:text", runs joined by "|", lines by " / ".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "runtime/ui/RichText.h"

namespace {

std::string Hex(const Color& c) {
  char buf[16];
  auto b = [](float v) { return static_cast<int>(std::lround(v * 255)); };
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", b(c.r), b(c.g), b(c.b), b(c.a));
  return buf;
}

std::string Describe(const std::vector<RichTextLine>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += " / ";
    for (size_t j = 0; j < lines[i].runs.size(); ++j) {
      const RichTextRun& r = lines[i].runs[j];
      if (j) out += "|";
      out += r.hasColor ? Hex(r.color) + ":" + r.text : r.text;
    }
  }
  return out;
}

struct Case {
  const char* source;
  const char* runs;
  const char* plain;
};

const Case CASES[] = {
    {"plain", "plain", "plain"},
    {"a<color=#FF0000>b</color>c", "a|#FF0000FF:b|c", "abc"},
    {"<color=#00ff0080>half</color>", "#00FF0080:half", "half"},
    {"<color=red>r<color=#0000FF>b</color>r</color>n", "#FF0000FF:r|#0000FFFF:b|#FF0000FF:r|n",
     "rbrn"},
    {"<COLOR=Yellow>y</Color>", "#FFFF00FF:y", "y"},
    // The heal panel's form: a quoted name, never closed, lasts to the end.
    {"90/100 <color=\"green\"> + 10", "90/100 |#008000FF: + 10", "90/100  + 10"},
    {"<b>bold</b>", "<b>bold</b>", "<b>bold</b>"},
    {"<color=nosuch>x</color>", "<color=nosuch>x</color>", "<color=nosuch>x</color>"},
    {"<color=#12345>x", "<color=#12345>x", "<color=#12345>x"},
    {"a <color=red b", "a <color=red b", "a <color=red b"},
    {"1 < 2 </color>", "1 < 2 </color>", "1 < 2 </color>"},
    {"<color=red>one\ntwo</color>\nthree", "#FF0000FF:one / #FF0000FF:two / three",
     "one\ntwo\nthree"},
    {"", "", ""},
    {"\n", " / ", "\n"},
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << '"';
  for (const char* s = c.source; *s; ++s)
    *os << (*s == '\n' ? std::string("\\n") : std::string(1, *s));
  *os << '"';
}

class RichTextTest : public ::testing::TestWithParam<Case> {};

TEST_P(RichTextTest, ParsesRunsAndStripsTags) {
  const Case& c = GetParam();
  EXPECT_EQ(Describe(RichText::Parse(c.source)), c.runs) << "source: " << c.source;
  EXPECT_EQ(RichText::Strip(c.source), c.plain) << "source: " << c.source;
  // A reused buffer keeps nothing of what it held.
  std::string reused = "<color=red>left over from an earlier label";
  RichText::StripInto(c.source, reused);
  EXPECT_EQ(reused, c.plain) << "source: " << c.source;
  // Lines parsed over ones of another shape keep none of their runs.
  for (const char* before : {"", "<color=red>a\nb|c</color>\n\nd<color=blue>e</color>f", "x"}) {
    std::vector<RichTextLine> lines = RichText::Parse(before);
    RichText::ParseInto(c.source, true, lines);
    EXPECT_EQ(Describe(lines), c.runs) << "source: " << c.source << ", over: " << before;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, RichTextTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(RichTextTest, WithoutTagsOnlyLinesSplit) {
  EXPECT_EQ(Describe(RichText::Parse("<color=red>x</color>\ny", false)),
            "<color=red>x</color> / y");
}

TEST(RichTextTest, DeepNestingKeepsEveryColour) {
  // Past the colours kept inline, the innermost still wins and closing goes back out in order.
  std::string source;
  for (int i = 0; i < 20; ++i) source += i % 2 ? "<color=red>" : "<color=blue>";
  source += "x";
  for (int i = 0; i < 19; ++i) source += "</color>";
  source += "y";
  EXPECT_EQ(Describe(RichText::Parse(source)), "#FF0000FF:x|#0000FFFF:y");
}

}  // namespace

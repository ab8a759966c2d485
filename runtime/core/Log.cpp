/*
 * Sends each log line to an optional sink and then to standard error, and lets nested captures
 * borrow that sink.
 */
#include "runtime/core/Log.h"

#include <cstdio>

namespace {
Log::Sink g_sink;
bool g_quiet = false;
std::vector<Log::Sink> g_sinkStack;
}  // namespace

void Log::Write(LogLevel level, std::string_view line) {
  // The sink comes before the quiet check, so captures work while the console is silent.
  if (g_sink) g_sink(level, line);
  if (g_quiet) return;
  const char* tag = level == LogLevel::Error     ? "error: "
                    : level == LogLevel::Warning ? "warning: "
                                                 : "";
  // A string_view need not end in a null, so the length is passed as the precision.
  std::fprintf(stderr, "%s%.*s\n", tag, static_cast<int>(line.size()), line.data());
}

void Log::SetSink(Sink sink) {
  g_sink = std::move(sink);
}
void Log::SetQuiet(bool quiet) {
  g_quiet = quiet;
}

LogCapture::LogCapture() {
  g_sinkStack.push_back(g_sink);
  g_sink = [this](LogLevel level, std::string_view line) {
    _lines.push_back({level, std::string(line)});
    _text.append(line).push_back('\n');
  };
}

LogCapture::~LogCapture() {
  // Restores the latest saved sink, so captures must end in reverse order of creation.
  g_sink = std::move(g_sinkStack.back());
  g_sinkStack.pop_back();
}

int LogCapture::Count(std::string_view needle) const {
  int n = 0;
  for (const Line& l : _lines) n += l.text.find(needle) != std::string::npos ? 1 : 0;
  return n;
}

int LogCapture::CountLevel(LogLevel level) const {
  int n = 0;
  for (const Line& l : _lines) n += l.level == level ? 1 : 0;
  return n;
}

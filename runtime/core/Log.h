// Log: the one place the program writes its log lines. Lines go to standard error, and tests
// can capture them to check what was said.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  /// Writes one line at info level.
  static void Info(std::string_view line) { Write(LogLevel::Info, line); }
  /// Writes one line at warning level.
  static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
  /// Writes one line at error level.
  static void Error(std::string_view line) { Write(LogLevel::Error, line); }
  static void Write(LogLevel level, std::string_view line);

  /// Replaces the sink (standard error by default); an empty function restores it.
  using Sink = std::function<void(LogLevel, std::string_view)>;
  static void SetSink(Sink sink);
  /// Stops lines from reaching standard error (the sink still sees them).
  static void SetQuiet(bool quiet);
};

/// Collects log lines while alive, for tests; restores the previous sink when destroyed.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  /// Number of captured lines that contain `needle`.
  int Count(std::string_view needle) const;
  /// Number of captured lines at `level`.
  int CountLevel(LogLevel level) const;
  const std::string& Text() const { return _text; }

 private:
  struct Line {
    LogLevel level;
    std::string text;
  };
  std::vector<Line> _lines;
  std::string _text;
};

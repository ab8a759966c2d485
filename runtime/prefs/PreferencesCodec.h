// PreferencesCodec: the text of the preferences file (format 1) and back.
//
// Decoding goes entry by entry: a bad entry (a number out of its kind's range, a number literal
// a double cannot hold, text that is not UTF-8, an unknown kind, nesting of any depth) is left
// out and named, and every other entry is kept; a key given twice keeps its last entry and is
// named too. A leading UTF-8 byte order mark is skipped. Only damage to the file's own shape (not
// JSON there, no format number, no "values" object, truncated text) or a format newer than this
// code reads makes the whole file unusable. Scanning is iterative: no input, however deep,
// recurses. Runtime-internal.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace PreferencesCodec {

/// The format number this code writes and reads.
inline constexpr int FORMAT = 1;

using Value = std::variant<int, float, std::string>;
using Values = std::map<std::string, Value>;

struct Decoded {
  enum class Status {
    Ok,           // the file's shape is sound; `values` holds every good entry
    Damaged,      // the file as a whole cannot be read; `reason` says why
    NewerFormat,  // written by a newer version; `reason` says which format
  };
  Status status = Status::Ok;
  Values values;
  std::string reason;
  /// One line per entry left out: its key (quoted, cut short) and what was wrong with it.
  std::vector<std::string> dropped;

  /// True when the whole file was read without leaving anything out.
  bool Clean() const { return status == Status::Ok && dropped.empty(); }
};

/// Reads the text of a preferences file.
Decoded Decode(std::string_view text);
/// The text of a preferences file holding `values`, one entry per line, keys sorted.
std::string Encode(const Values& values);
/// `key` quoted as JSON and cut to 40 bytes, for messages about a file that may hold anything.
std::string KeyForMessage(std::string_view key);

}  // namespace PreferencesCodec

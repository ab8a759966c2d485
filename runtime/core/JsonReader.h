// JsonReader: reading authored JSON safely. Every failure while parsing an asset — bad syntax, a
// number literal that overflows a double, nesting deeper than any asset needs — becomes an
// AssetError naming the file and the JSON path where reading stopped, never an uncaught library
// exception. Excerpt() quotes a value in a message without walking it recursively, so a value of
// any size or depth prints as a short line.
#pragma once

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

class JsonReader {
 public:
  /// Deepest nesting of arrays and objects an asset may use; deeper text is malformed.
  static constexpr int MAX_DEPTH = 64;
  /// Longest excerpt of a value in a message, in bytes (before the trailing "...").
  static constexpr size_t EXCERPT_LENGTH = 60;

  /// Parses `text` as one JSON document. Throws AssetError
  /// "<file>: at <JSON path>: expected <what>" on any failure.
  static nlohmann::json Parse(std::string_view text, const std::string& file);

  /// A one-line excerpt of `value`: scalars as JSON, containers with their first members and
  /// nested containers shown as [...] or {...}; cut to about `length` bytes. Never recursive.
  static std::string Excerpt(const nlohmann::json& value, size_t length = EXCERPT_LENGTH);
};

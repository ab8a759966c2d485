// AssetCheck: rules a loaded data asset must meet beyond its field types, reported like every
// loading error (file, JSON path, what was expected), so a bad asset stops the program with
// exit code 2 instead of misbehaving during play.
#pragma once

#include <string>
#include <string_view>

class DataAsset;

class AssetCheck {
 public:
  explicit AssetCheck(const DataAsset& asset);
  /// Fails unless `value` is above 0.
  void Positive(std::string_view field, float value) const;
  /// Throws AssetError: "<file>: at /<field>: expected <expected>".
  [[noreturn]] void Fail(std::string_view field, std::string_view expected) const;

 private:
  std::string _file;
};

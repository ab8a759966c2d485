// DataAsset: base of authored data types (names ending in SO). One JSON file each under assets/,
// with a "type" key naming the class; loaded once and cached by path. Code never writes them.
#pragma once

#include <string>
#include <string_view>

class Fields;

class DataAsset {
 public:
  virtual ~DataAsset() = default;
  /// Lists the serialised fields.
  virtual void Describe(Fields&) {}
  /// Runs once after the fields were read (derive cached values here).
  virtual void OnLoaded() {}
  /// The concrete class's name, as written in the "type" key.
  virtual const char* GetTypeName() const = 0;
  /// Name used in messages about fields that accept any data asset.
  static const char* TypeName() { return "data"; }

  /// File name without folder or extension ("Scout").
  std::string name;
  /// Asset path without extension ("Ships/Scout").
  std::string path;
};

/// Name → factory table of data asset classes, filled by REGISTER_DATA_ASSET.
class DataAssetRegistry {
 public:
  using Factory = DataAsset* (*)();
  static void Add(const char* name, Factory factory);
  static Factory Find(std::string_view name);
};

/// Declares a data asset class's type name; put it first in the class body.
#define DATA_ASSET(T)                        \
 public:                                     \
  static const char* TypeName() {            \
    return #T;                               \
  }                                          \
  const char* GetTypeName() const override { \
    return TypeName();                       \
  }                                          \
                                             \
 private:

/// Registers a concrete data asset class so files can name it in their "type" key.
#define REGISTER_DATA_ASSET(T)              \
  static const bool T##_asset_registered_ = \
      (DataAssetRegistry::Add(#T, []() -> DataAsset* { return new T(); }), true)

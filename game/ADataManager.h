// ADataManager: the base of every persistent data component. It maps each key to the stored key
// prefix + key + decimal version, so stores with another prefix or version never see each other's
// values, and encodes integers, bools, floats, strings and JSON objects in the preferences store.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "foundation/VTBehaviour.h"
#include "runtime/core/Log.h"

class Preferences;

class ADataManager : public VTBehaviour {
 public:
  explicit ADataManager(std::string prefix = "", int version = 1);

  /// The stored key of `key`: prefix + key + decimal version.
  std::string GetKey(const std::string& key) const;
  bool HasKey(const std::string& key) const;
  /// Clears the whole preferences store (every store's keys) only when `forceDeletion` is true.
  void DeleteAll(bool forceDeletion);
  void DeleteKey(const std::string& key);
  /// Writes the preferences store to disk now.
  void ForceSave();

  int GetInt(const std::string& key, int defaultValue) const;
  void SetInt(const std::string& key, int value);
  /// True exactly when the stored integer is 1.
  bool GetBool(const std::string& key, bool defaultValue) const;
  void SetBool(const std::string& key, bool value);
  float GetFloat(const std::string& key, float defaultValue) const;
  void SetFloat(const std::string& key, float value);
  std::string GetString(const std::string& key, const std::string& value) const;
  void SetString(const std::string& key, const std::string& value);
  /// The stored JSON text read into T; `value` is the JSON text used when the key is absent.
  /// Text that is not valid JSON for T is logged and the default text is used instead.
  template <class T>
  T GetObject(const std::string& key, const std::string& value) const;
  template <class T>
  void SetObject(const std::string& key, const T& value) {
    SetString(key, nlohmann::json(value).dump());
  }

 protected:
  int _version = 1;
  std::string _prefix;

 private:
  static Preferences& Store();
};

template <class T>
T ADataManager::GetObject(const std::string& key, const std::string& value) const {
  std::string text = GetString(key, value);
  try {
    return nlohmann::json::parse(text).get<T>();
  } catch (const std::exception& e) {
    Log::Warning("[DATA] " + GetKey(key) + " does not hold valid JSON (" + e.what() +
                 "); using the default");
  }
  try {
    return nlohmann::json::parse(value).get<T>();
  } catch (const std::exception&) {
    return T{};
  }
}

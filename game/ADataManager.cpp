/*
 * Turns typed reads and writes into accesses to one shared preferences store. Values and key
 * lookups go through GetKey, which adds the prefix and version, while DeleteAll and ForceSave act
 * on the whole store. Bools travel as the integers 1 and 0.
 */
#include "game/ADataManager.h"

#include "runtime/prefs/Preferences.h"

ADataManager::ADataManager(std::string prefix, int version)
    : _version(version), _prefix(std::move(prefix)) {}

Preferences& ADataManager::Store() {
  // Looked up on each call, so a store that becomes current later takes over; values already in
  // the memory fallback are not moved to it.
  if (Preferences* p = Preferences::Current()) return *p;
  // Without a store on disk (tools, some tests) values live for the process only.
  static Preferences memory{std::filesystem::path()};
  return memory;
}

// Prefix "shop_", key "coins" and version 2 give "shop_coins2". Changing the version leaves the
// old entries stored but no longer found.
std::string ADataManager::GetKey(const std::string& key) const {
  return _prefix + key + std::to_string(_version);
}

bool ADataManager::HasKey(const std::string& key) const {
  return Store().HasKey(GetKey(key));
}

void ADataManager::DeleteAll(bool forceDeletion) {
  if (forceDeletion) Store().DeleteAll();
}

void ADataManager::DeleteKey(const std::string& key) {
  Store().DeleteKey(GetKey(key));
}
void ADataManager::ForceSave() {
  Store().Save();
}

int ADataManager::GetInt(const std::string& key, int defaultValue) const {
  return Store().GetInt(GetKey(key), defaultValue);
}
void ADataManager::SetInt(const std::string& key, int value) {
  Store().SetInt(GetKey(key), value);
}

bool ADataManager::GetBool(const std::string& key, bool defaultValue) const {
  return GetInt(key, defaultValue ? 1 : 0) == 1;
}
void ADataManager::SetBool(const std::string& key, bool value) {
  SetInt(key, value ? 1 : 0);
}

float ADataManager::GetFloat(const std::string& key, float defaultValue) const {
  return Store().GetFloat(GetKey(key), defaultValue);
}
void ADataManager::SetFloat(const std::string& key, float value) {
  Store().SetFloat(GetKey(key), value);
}

std::string ADataManager::GetString(const std::string& key, const std::string& value) const {
  return Store().GetString(GetKey(key), value);
}
void ADataManager::SetString(const std::string& key, const std::string& value) {
  Store().SetString(GetKey(key), value);
}

// KitPrefs: the services kit's access to the preferences store. Values read back with the
// caller's default when absent; a value of the wrong kind (damaged by hand or by another
// version) also reads as the default, with one warning per key, and is never fatal.
#pragma once

#include <string>

class Preferences;

namespace KitPrefs {

/// The store in use: the runtime's, or one kept in memory when there is none (tools, tests).
Preferences& Store();
/// The integer under `key`, or `def` when absent or damaged.
int ReadInt(const std::string& key, int def);
/// The integer under `key` when it lies in [lo, hi]; `def` when absent, damaged or out of that
/// range (one warning per key).
int ReadInRange(const std::string& key, int def, int lo, int hi);
/// The text under `key`, or `def` when absent or damaged.
std::string ReadString(const std::string& key, const std::string& def);
/// Stores `value` under `key`.
void WriteInt(const std::string& key, int value);
void WriteString(const std::string& key, const std::string& value);
/// Stores the integer under `key` plus one (saturating at the largest integer) and returns it.
int Increment(const std::string& key);
/// Whether `key` holds any value.
bool Has(const std::string& key);

}  // namespace KitPrefs

/*
 * Reads and writes the game's saved values through the key-value calls of ADataManager, each
 * getter naming the default for a missing key. The best runs are one JSON text under a single key:
 * adding a run reads the whole text, changes the list and writes it back.
 */
#include "game/DataManager.h"

#include <algorithm>

#include "runtime/core/Log.h"
#include "runtime/core/Math.h"

REGISTER_COMPONENT(DataManager, -6);

void DataManager::OnCreate() {
  ADataManager::OnCreate();
  DATAMANAGER = this;
}

void DataManager::OnApplicationPause(bool pause) {
  // Only going into the background raises onSave; coming back does not.
  if (pause) Save();
}

void DataManager::OnApplicationQuit() {
  Save();
  ADataManager::OnApplicationQuit();
}

int DataManager::GetLevel() const {
  return GetInt(LEVEL, DEFAULT_LEVEL);
}

int DataManager::NextLevel() {
  // Saturating, so the highest int stays where it is instead of overflowing.
  int level = mathf::SaturatingAdd(GetLevel(), 1);
  SetInt(LEVEL, level);
  return level;
}

int DataManager::PrevLevel() {
  // From level 1 the sum is 0, which max lifts back to DEFAULT_LEVEL.
  int level = std::max(mathf::SaturatingAdd(GetLevel(), -1), DEFAULT_LEVEL);
  SetInt(LEVEL, level);
  return level;
}

std::string DataManager::GetPseudo() const {
  return GetString(PSEUDO, "Player");
}
void DataManager::SetPseudo(const std::string& pseudo) {
  SetString(PSEUDO, pseudo);
}
int DataManager::GetNumCharacter() const {
  return GetInt(NUMCHARACTER, -1);
}
void DataManager::SetNumCharacter(int num) {
  SetInt(NUMCHARACTER, num);
}
void DataManager::UnlockNumCharacter(int num) {
  // Each character has its own key, the number appended to the one for the choice: character 3 is
  // "NUMCHARACTER3".
  SetInt(NUMCHARACTER + std::to_string(num), 1);
}

bool DataManager::IsUnlockNumCharacter(int num) {
  // This query writes: character 0's flag is stored on each call, whichever `num` is asked for,
  // hence no const.
  UnlockNumCharacter(0);
  return GetInt(NUMCHARACTER + std::to_string(num), 0) == 1;
}

BestRuns DataManager::GetBestRuns() const {
  std::string warning;
  BestRuns runs = BestRuns::FromText(GetString(BEST_RUNS, ""), &warning);
  if (!warning.empty()) Log::Warning("[DATA] " + GetKey(BEST_RUNS) + ": " + warning);
  return runs;
}

int DataManager::AddBestRun(const RunRecord& run) {
  // Entries that could not be read are already gone from this copy, so writing it back drops them
  // from the stored text as well.
  BestRuns runs = GetBestRuns();
  const int place = runs.Add(run);
  SetString(BEST_RUNS, runs.ToText());
  ForceSave();
  // The second write turns the first into the backup.
  SetInt(BEST_RUNS_WRITES, std::max(0, GetInt(BEST_RUNS_WRITES, 0)) % 1000000 + 1);
  // The count just set runs from 1 to 1000000 and then wraps to 1, and a negative stored count
  // starts again at 1, so it differs from the one in the first write.
  ForceSave();
  return place;
}

bool DataManager::HasSteered() const {
  return GetBool(STEERED, false);
}

void DataManager::SetSteered() {
  SetBool(STEERED, true);
}

// A private copy of the game's assets/ folder that a test edits and runs the program on, so a
// broken or retuned asset never touches the real files.
#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "TempDir.h"

class AssetsCopy {
 public:
  /// Copies the real assets into a temporary folder (removed with the copy).
  AssetsCopy();
  /// The copy's assets folder, for --assets.
  std::filesystem::path root() const { return _dir.path() / "assets"; }
  /// A data folder of its own, for --data-dir.
  std::filesystem::path data() const { return _dir.path() / "data"; }
  std::filesystem::path file(const std::string& relative) const { return root() / relative; }

  nlohmann::json Read(const std::string& relative) const;
  void Write(const std::string& relative, const nlohmann::json& j) const;
  void WriteBytes(const std::string& relative, const std::string& bytes) const;
  /// Reads the JSON file `relative`, lets `edit` change it and writes it back.
  void Edit(const std::string& relative, const std::function<void(nlohmann::json&)>& edit) const;
  /// Replaces the first `from` in the text of `relative` by `to`; a test failure when absent.
  void ReplaceText(const std::string& relative, const std::string& from,
                   const std::string& to) const;

  /// Runs `binary` headless on the copy for one second, then `extra` arguments (a later
  /// --seconds wins).
  ProgramResult Run(const std::string& binary, std::vector<std::string> extra = {}) const;

 private:
  TempDir _dir;
};

/*
 * Copies the source assets into a temporary folder, changes files there and starts a program on
 * the result. Edits go through one read, change and write path for JSON, and through raw bytes for
 * text that need not stay valid JSON. Changes must be made before Run, which passes both folders
 * on the command line.
 */
#include "AssetsCopy.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using nlohmann::json;

AssetsCopy::AssetsCopy() {
  fs::copy(STARWAKE_SOURCE_ASSETS, root(), fs::copy_options::recursive);
  fs::create_directories(data());
}

json AssetsCopy::Read(const std::string& relative) const {
  std::ifstream in(file(relative));
  return json::parse(in);
}

void AssetsCopy::Write(const std::string& relative, const json& j) const {
  std::ofstream(file(relative), std::ios::trunc) << j.dump(1);
}

void AssetsCopy::WriteBytes(const std::string& relative, const std::string& bytes) const {
  // Binary mode keeps the bytes exactly as given, with no newline translation. The temporary
  // stream closes at the end of the statement, so the file is complete on return.
  std::ofstream(file(relative), std::ios::binary | std::ios::trunc) << bytes;
}

void AssetsCopy::Edit(const std::string& relative, const std::function<void(json&)>& edit) const {
  json j = Read(relative);
  edit(j);
  Write(relative, j);
}

void AssetsCopy::ReplaceText(const std::string& relative, const std::string& from,
                             const std::string& to) const {
  std::stringstream text;
  text << std::ifstream(file(relative)).rdbuf();
  std::string s = text.str();
  size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from << " not in " << relative;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  WriteBytes(relative, s);
}

ProgramResult AssetsCopy::Run(const std::string& binary, std::vector<std::string> extra) const {
  std::vector<std::string> args{"--headless", "--seconds",    "1", "--assets", root().string(),
                                "--data-dir", data().string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return RunProgram(binary, args);
}

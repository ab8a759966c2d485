/*
 * Makes a uniquely named folder on construction and deletes the whole tree on destruction, with
 * Write filling it in between.
 */
#include "TempDir.h"

#include <unistd.h>
#include <cstdlib>

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "starwake-test-XXXXXX").string();
  char* made = mkdtemp(tmpl.data());
  _path = made ? made : tmpl;
}

TempDir::~TempDir() {
  // The error_code overload reports a failure through ec instead of throwing out of a destructor.
  std::error_code ec;
  std::filesystem::remove_all(_path, ec);
}

std::filesystem::path TempDir::Write(const std::string& relative, const std::string& text) const {
  std::filesystem::path file = _path / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

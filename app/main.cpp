// starwake: the game. Without options it opens a window; --headless runs it without one.
#include <cstdio>
#include <string>
#include <vector>

#include "BalanceReport.h"
#include "Options.h"
#include "Program.h"
#include "runtime/core/Fields.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Help is looked for before parsing, so it wins even beside an option that Parse would refuse.
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::fputs(Options::Usage().c_str(), stdout);
      return 0;
    }
  }
  std::string error;
  std::optional<Options> options = Options::Parse(args, error);
  if (!options) {
    std::fprintf(stderr, "starwake: %s\n%s", error.c_str(), Options::Usage().c_str());
    return 2;
  }
  // Both the report and the game run inside the try, so an AssetError from either ends as one
  // message and exit code 2, the same code a refused option gives.
  try {
    if (!options->report.empty()) return BalanceReport(*options, argv[0]).Run();
    Program program(*options, argv[0]);
    return program.Run();
  } catch (const AssetError& e) {
    std::fprintf(stderr, "starwake: %s\n", e.what());
    return 2;
  }
}

// The version line. The build writes the real version and commit into the
// programs a user runs, which replace these stand-ins, so that a new commit
// relinks those programs and not every test.
#include "host/version.h"

namespace host {

__attribute__((weak)) const char* build_version() { return "unknown"; }
__attribute__((weak)) const char* build_commit() { return ""; }

std::string version_text(const char* program_name) {
  std::string text = program_name && *program_name ? program_name : "program";
  text += " (Reelsmith) ";
  text += build_version();
  const std::string commit = build_commit();
  if (!commit.empty()) text += ", commit " + commit;
  return text + "\n";
}

}  // namespace host

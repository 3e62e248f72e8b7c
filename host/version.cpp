// The version line, from the header the build writes (the version number
// set once in CMakeLists.txt, the commit when built from a clone).
#include "host/version.h"

#include "reelsmith_version.h"

namespace host {

const char* version_number() { return REELSMITH_VERSION; }

std::string version_text(const char* program_name) {
  std::string text = program_name && *program_name ? program_name : "program";
  text += " (Reelsmith) " REELSMITH_VERSION;
  const std::string commit = REELSMITH_COMMIT;
  if (!commit.empty()) text += ", commit " + commit;
  return text + "\n";
}

}  // namespace host

// The version every program gives for --version.
#pragma once
#include <string>

namespace host {

// The version number set once in CMakeLists.txt (as 1.0.0) and the commit
// the build was made from ("" outside a git clone). The programs a user
// runs link the build's own; anything else that links the host, the tests
// among them, gets "unknown" and "".
const char* build_version();
const char* build_commit();

// One line: "NAME (Reelsmith) VERSION", with ", commit C" when the build was
// made from a git clone, and a line feed.
std::string version_text(const char* program_name);

}  // namespace host

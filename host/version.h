// The version every program gives for --version, written once by the build.
#pragma once
#include <string>

namespace host {

// The version number alone, as in 1.0.0.
const char* version_number();

// One line: "NAME (Reelsmith) VERSION", with ", commit C" when the build was
// made from a git clone, and a line feed.
std::string version_text(const char* program_name);

}  // namespace host

// The table of built-in programs, kept for the whole process: it is what
// this build of the PC carries, not state that a reset of the PC clears.
#include "pc/builtin_programs.h"

#include <map>

namespace pc {
namespace {

std::map<std::string, ProgramMain>& programs() {
  static std::map<std::string, ProgramMain> table;
  return table;
}

}  // namespace

void add_builtin_program(const std::string& name, ProgramMain main) { programs()[name] = main; }

ProgramMain builtin_program(const std::string& name) {
  auto it = programs().find(name);
  return it == programs().end() ? nullptr : it->second;
}

}  // namespace pc

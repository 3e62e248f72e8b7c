// DOS's start and a program's end.
#include "pc/dos.h"

namespace pc {

void Dos::reset(const std::map<char, std::string>& mounts) {
  end_program();
  stdio.restore();
  drives.reset(mounts);
  environment.reset();
  break_handler = nullptr;
}

void Dos::end_program() { files.close_all(); }

}  // namespace pc

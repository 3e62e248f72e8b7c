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

void Dos::end_program() {
  files.close_all();
  memory.release_all();
  // DOS puts back the Ctrl-C handler the program had replaced.
  break_handler = nullptr;
}

}  // namespace pc

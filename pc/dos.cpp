// DOS's start and a program's end.
#include "pc/dos.h"

namespace pc {

void Dos::reset(const std::map<char, std::string>& mounts) {
  end_program();
  stdio.restore();
  drives.reset(mounts);
  environment.reset();
  break_handler = nullptr;
  command = CommandState{};
}

void Dos::end_program() {
  files.close_all();
  memory.release_all();
  // DOS puts back the Ctrl-C handler the program had replaced.
  break_handler = nullptr;
  parent_break_handlers_.clear();
}

void Dos::start_child() {
  stdio.reset_input();
  files.start_child();
  memory.start_child();
  parent_break_handlers_.push_back(break_handler);
  break_handler = nullptr;
}

void Dos::end_child() {
  stdio.reset_input();
  files.close_child_files();
  memory.release_child_blocks();
  if (parent_break_handlers_.empty()) {
    break_handler = nullptr;
    return;
  }
  break_handler = parent_break_handlers_.back();
  parent_break_handlers_.pop_back();
}

}  // namespace pc

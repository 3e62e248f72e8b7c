// The small DOS programs that stand on the distribution disks for the
// product's programs: an MZ header and a few bytes of 16-bit code that
// print one line through DOS and end with status 1. A real DOS runs them
// as they are; this PC recognises one by its bytes and runs the built-in
// program its name stands for instead.
#pragma once
#include <cstddef>
#include <string>

namespace pc {

// The status a stub ends with in a DOS that runs its code.
constexpr int stub_program_status = 1;
// No stub is longer than this.
constexpr size_t stub_program_max_bytes = 1024;

struct StubProgram {
  std::string name;  // the program it stands for: upper-case letters and digits
  std::string line;  // what it prints, without the line's end
};

// The bytes of the stub for `stub`; empty when its name is not 1 to 8
// letters and digits or its line does not fit or holds a '$' or a control
// character.
std::string stub_program_bytes(const StubProgram& stub);

// Whether `bytes` are exactly a stub's, and which.
bool recognise_stub_program(const std::string& bytes, StubProgram& stub);

}  // namespace pc

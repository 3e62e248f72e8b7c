// The DOS environment of the running program: NAME=value strings, as the
// C library's getenv reads them. A freshly started DOS has one entry,
// COMSPEC, naming the command interpreter that system() runs.
#pragma once
#include <string>
#include <vector>

// The value of `name` (letters compared without case, as DOS stores names
// in upper case); null when the environment has no such entry. The pointer
// stays good until the environment next changes.
char* dos_getenv(const char* name);
// Sets "NAME=value"; "NAME=" removes the entry. Returns 0, or -1 for an
// entry without a name or an equals sign.
int dos_putenv(const char* entry);

namespace pc {

// Where a fresh DOS keeps its command interpreter.
inline constexpr const char* default_comspec = "C:\\COMMAND.COM";

class DosEnvironment {
 public:
  DosEnvironment() { reset(); }
  // Back to what a freshly started DOS gives: COMSPEC alone.
  void reset();
  // Null when there is no entry `name`.
  char* get(const char* name);
  int put(const char* entry);
  // Every entry as "NAME=value", in the order they were made.
  std::vector<std::string> entries() const;
  // The bytes the entries take, as DOS keeps them: each with its 0 byte.
  size_t size() const;

 private:
  struct Entry {
    std::string name;  // upper case
    std::string value;
  };
  std::vector<Entry> entries_;
};

}  // namespace pc

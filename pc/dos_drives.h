// The DOS drives of the PC: host directories mounted under drive letters,
// the current drive and each drive's current directory, and the lookup that
// turns a DOS name into a host path without ever leaving the mounted tree.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace pc {

// A DOS name resolved onto the host.
struct DosLocation {
  char drive = 'C';
  // The path's components below the drive's root, as the host names them
  // (an existing entry found case-insensitively keeps its host spelling; a
  // new last component is as the program gave it).
  std::vector<std::string> components;
  std::string host_path;  // the drive's root joined with the components
  bool exists = false;
  bool is_directory = false;
};

class DosDrives {
 public:
  // Back to a freshly started DOS: drive C current, every drive at its
  // root. `mounts` maps drive letters to host directories; drive C is the
  // host's current directory unless `mounts` names another.
  void reset(const std::map<char, std::string>& mounts);

  // Resolves `name` (optional drive letter and colon, backslashes or
  // slashes between components, case insensitive). The last component need
  // not exist; every one before it must be a directory. Returns 0, or an
  // errno value: ENOENT (no such drive, no such directory, empty name),
  // EINVAL (characters DOS does not allow in names), EACCES (an entry that
  // leads outside the drive, or a link that does not resolve).
  int resolve(const char* name, DosLocation& location);

  // The host directory drive `letter` is mounted on, as a canonical
  // absolute path; empty when the drive is not mounted.
  std::string root(char letter) const;

  char current() const { return current_; }
  // Makes `letter` the current drive; false when it is not mounted.
  bool set_current(char letter);

  // The current directory of `letter` (0: the current drive), below its
  // root.
  const std::vector<std::string>& directory(char letter);
  void set_directory(char letter, const std::vector<std::string>& components);

 private:
  char current_ = 'C';
  std::map<char, std::string> roots_;
  std::map<char, std::vector<std::string>> directories_;
};

}  // namespace pc

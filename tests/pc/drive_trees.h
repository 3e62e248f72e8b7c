// Drives A and C made from a plain map of DOS names to contents, and read
// back into one, for the tests that check DOS commands against a model of
// the file tree.
#pragma once
#include <sys/stat.h>
#include <utime.h>

#include <map>
#include <optional>
#include <string>

#include "files_support.h"
#include "pc/machine.h"

namespace drive_trees {

// A DOS file tree as a plain map: "C:\SUB\INNER" -> contents, nothing for a
// directory. Names are upper case, as everything in these trees is.
using Tree = std::map<std::string, std::optional<std::string>>;

inline std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// Drives A and C, each a scratch directory filled from a tree.
class TwoDrives {
 public:
  explicit TwoDrives(const Tree& tree) {
    roots_['A'] = files_test::make_scratch_dir();
    roots_['C'] = files_test::make_scratch_dir();
    for (const auto& [name, contents] : tree) {
      const std::string host = host_path(name);
      if (contents)
        files_test::write_file(host, *contents);
      else
        mkdir(host.c_str(), 0755);
    }
    pc::MachineOptions options;
    // Drive A is the disk in the first floppy drive.
    options.floppy_disks[0] = {roots_['A']};
    options.drives = {{'C', roots_['C']}};
    pc::machine().reset(options);
  }
  ~TwoDrives() {
    pc::machine().reset();
    for (const auto& [letter, root] : roots_) files_test::remove_tree(root);
  }
  std::string host_path(const std::string& dos) const {
    std::string path = roots_.at(dos[0]);
    for (size_t i = 2; i < dos.size(); ++i) path += dos[i] == '\\' ? '/' : dos[i];
    return path;
  }
  const std::string& root(char letter) const { return roots_.at(letter); }

  // Gives every entry of both drives, and their roots, the time `when`, so
  // that a listing's dates are known.
  void set_times(time_t when) const {
    for (const auto& [letter, root] : roots_) touch_tree(root, when);
  }

  // What the two drives hold now, read back from the host.
  Tree tree() const {
    Tree t;
    for (const auto& [letter, root] : roots_) read_directory(root, std::string(1, letter) + ":", t);
    return t;
  }

 private:
  static void touch_tree(const std::string& host, time_t when) {
    for (const std::string& name : files_test::entries(host)) {
      struct stat st;
      const std::string h = host + "/" + name;
      if (lstat(h.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) touch_tree(h, when);
    }
    const struct utimbuf times = {when, when};
    utime(host.c_str(), &times);
    for (const std::string& name : files_test::entries(host)) utime((host + "/" + name).c_str(), &times);
  }
  static void read_directory(const std::string& host, const std::string& dos, Tree& t) {
    for (const std::string& name : files_test::entries(host)) {
      const std::string h = host + "/" + name, d = dos + "\\" + name;
      struct stat st;
      lstat(h.c_str(), &st);
      if (S_ISDIR(st.st_mode)) {
        t[d] = std::nullopt;
        read_directory(h, d, t);
      } else {
        t[d] = files_test::read_file(h);
      }
    }
  }
  std::map<char, std::string> roots_;
};

}  // namespace drive_trees

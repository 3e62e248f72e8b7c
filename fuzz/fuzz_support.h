// What the fuzz targets that run programs on the PC share: a scratch
// directory of their own (made once, emptied for every input, removed at the
// end), a check that nothing outside the PC's drives changed, the fuzzer's
// bytes typed as keys, and the host's standard output silenced.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pc/dos_process.h"
#include "pc/host_link.h"
#include "pc/machine.h"

namespace fuzz {

namespace fs = std::filesystem;

[[noreturn]] inline void broken(const char* what) {
  std::fprintf(stderr, "broken: %s\n", what);
  std::abort();
}
inline void check(bool ok, const char* what) {
  if (!ok) broken(what);
}

inline void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Everything below `dir`, "NAME" -> contents ("/" for a directory, "->" and
// the target for a link), for before-and-after comparisons.
inline std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> entries;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string name = fs::relative(it->path(), dir).string();
    if (it->is_symlink(ec))
      entries[name] = "->" + fs::read_symlink(it->path(), ec).string();
    else if (it->is_directory(ec))
      entries[name] = "/";
    else
      entries[name] = read_file(it->path());
  }
  return entries;
}

// Makes every entry below `dir` writable again and removes it; `dir` stays.
inline void empty_directory(const fs::path& dir) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (!it->is_symlink(ec)) ::chmod(it->path().c_str(), it->is_directory(ec) ? 0755 : 0644);
  for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);
}

// A directory of the target's own below the one it was started in, removed
// when the fuzzer ends.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::current_path() / "scratch-XXXXXX").string();
    check(::mkdtemp(pattern.data()) != nullptr, "no scratch directory");
    root_ = pattern;
  }
  ~Scratch() {
    empty_directory(root_);
    std::error_code ec;
    fs::remove(root_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const fs::path& root() const { return root_; }
  fs::path operator/(const std::string& name) const { return root_ / name; }

 private:
  fs::path root_;
};

// The host's standard output goes nowhere: what the programs print would
// only slow the fuzzer down. Its messages go to standard error.
inline void silence_standard_output() {
  const int null = ::open("/dev/null", O_WRONLY);
  if (null >= 0) {
    ::dup2(null, 1);
    ::close(null);
  }
}

// The fuzzer's bytes as keys, one when the program waits for one: a byte
// is an ordinary key; 0xE0 and the byte after it an extended key of that
// scan code; 0xF0 takes the disk out of drive A and puts the next one in.
// When the bytes are used up the program ends (status 2), as when a key
// script is.
class ByteKeys : public pc::HostLink {
 public:
  static constexpr uint8_t extended_mark = 0xE0;
  static constexpr uint8_t disk_mark = 0xF0;

  ByteKeys(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  void wait_for_input(int) override {
    pc::Machine& m = pc::machine();
    while (at_ < size_) {
      const uint8_t b = data_[at_++];
      if (b == disk_mark) {
        m.floppies.next_disk(0);
        continue;
      }
      if (b == extended_mark && at_ < size_) {
        m.keyboard.push_extended(data_[at_++]);
        return;
      }
      m.keyboard.push_char(b);
      return;
    }
    throw pc::ProgramExit{2};
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace fuzz

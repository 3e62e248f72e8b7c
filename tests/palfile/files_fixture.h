// Palette library files for the command tests: records as TINTA writes them
// (CR LF on disk), the editor's start-up palette, and a scratch drive.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/tinta_run.h"

namespace palfile_test {

struct Value {
  double hue, lightness, saturation;
};

inline std::string register_line(int r, const Value& v) {
  char line[80];
  std::snprintf(line, sizeof line, "  %2d         %7.5f      %7.5f     %7.5f\r\n", r, v.hue, v.lightness,
                v.saturation);
  return line;
}

inline std::string record_head(const std::string& name) {
  return "Palette descriptor: " + name + "\r\n Register      Hue        Bright        Sat\r\n" +
         std::string(44, '=') + "\r\n";
}

// A record naming registers 1 to 14 in order with `values`.
inline std::string record(const std::string& name, const std::vector<Value>& values,
                          const std::string& end = "end") {
  std::string text = record_head(name);
  for (size_t i = 0; i < values.size(); ++i) text += register_line(static_cast<int>(i) + 1, values[i]);
  return text + end + "\r\n";
}

// The editor's start-up palette, as a save writes it.
inline std::vector<Value> startup_palette() {
  const double hues[14] = {0.00000, 0.07146, 0.14292, 0.21438, 0.28585, 0.35731, 0.42877,
                           0.50023, 0.57169, 0.64315, 0.71462, 0.78608, 0.85754, 0.92900};
  std::vector<Value> v;
  for (double h : hues) v.push_back({h, 0.5, 0.5});
  return v;
}

// Fourteen values that differ from the start-up palette and from each other.
inline std::vector<Value> sample_palette(double shift) {
  std::vector<Value> v;
  for (int i = 0; i < 14; ++i) v.push_back({(i + shift) / 20.0, 0.25 + i / 40.0, 1.0 - i / 28.0});
  return v;
}

using support::entries;
using support::read_file;
using support::write_file;

// A well-formed library of exactly `size` bytes on disk (size >= 900):
// full records, then one whose descriptor and register lines make up the
// rest (a descriptor of up to 46 characters).
inline std::string library_of_size(size_t size) {
  std::string text;
  int n = 0;
  const std::string full = record("FILLER 00", sample_palette(0));
  while (text.size() + 2 * full.size() < size) {
    char name[40];
    std::snprintf(name, sizeof name, "FILLER %02d", n++ % 100);
    text += record(name, sample_palette(n % 5));
  }
  // Last record: head 22 + d, header 45, rule 46, end 5, m register lines of 47.
  size_t rest = size - text.size();
  size_t m = (rest - 118) / 47;
  size_t d = rest - 118 - 47 * m;
  std::vector<Value> values;
  for (size_t i = 0; i < m; ++i) values.push_back({0.5, 0.5, 0.5});
  std::string last = record_head(std::string(d, 'Z'));
  for (size_t i = 0; i < m; ++i) last += register_line(static_cast<int>(i % 14) + 1, values[i]);
  last += "end\r\n";
  return text + last;
}

class ScratchDrive {
 public:
  ScratchDrive() : dir(tinta_run::scratch_dir()) { chmod(dir.c_str(), 0755); }
  ~ScratchDrive() {
    chmod(dir.c_str(), 0755);
    for (const std::string& n : entries(dir)) {
      std::string p = dir + "/" + n;
      chmod(p.c_str(), 0644);
      unlink(p.c_str());
    }
    rmdir(dir.c_str());
  }
  std::string path(const std::string& name) const { return dir + "/" + name; }
  void put(const std::string& name, const std::string& bytes) const { write_file(path(name), bytes); }
  std::string get(const std::string& name) const { return read_file(path(name)); }
  tinta_run::Run run(const std::string& keys, const tinta_run::Options& options = {}) const {
    return tinta_run::run_tinta(dir, keys, options);
  }
  tinta_run::Started start(const std::string& keys, const tinta_run::Options& options = {}) const {
    return tinta_run::start_tinta(dir, keys, options);
  }
  std::string dir;
};

}  // namespace palfile_test

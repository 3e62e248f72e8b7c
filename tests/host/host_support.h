// Shared pieces of the host tests: scratch directories, running a built
// program as a child process, reading trace lines and WAV files.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/json_escape.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"

namespace host_test {

namespace fs = std::filesystem;

// A fresh directory removed at the end of the test.
class ScratchDir {
 public:
  ScratchDir() {
    char templ[] = "/tmp/host_test_XXXXXX";
    path_ = ::mkdtemp(templ);
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

using support::read_file;
using support::write_file;

using support::RunResult;

// Runs `program` with `args` in `dir`, standard input from /dev/null,
// standard output and error captured.
inline RunResult run(const std::string& program, const std::vector<std::string>& args,
                     const ScratchDir& dir) {
  return support::run_program(program, args, dir.path().string());
}

// One trace line as field name -> value (strings unescaped, numbers as
// written). Fails (returns false) on anything that is not a flat object.
inline bool parse_json_line(const std::string& line,
                            std::vector<std::pair<std::string, std::string>>& fields) {
  fields.clear();
  size_t i = 0;
  auto skip = [&] {
    while (i < line.size() && line[i] == ' ') ++i;
  };
  auto string_at = [&](std::string& out) {
    if (i >= line.size() || line[i] != '"') return false;
    ++i;
    out.clear();
    while (i < line.size() && line[i] != '"') {
      char c = line[i++];
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c == '\\') {
        // The trace writes bytes as \u00XX: each stands for its byte.
        char32_t cp = 0;
        if (host::read_json_escape(line, i, cp) || cp > 0xFF) return false;
        out += static_cast<char>(cp);
      } else {
        out += c;
      }
    }
    if (i >= line.size()) return false;
    ++i;
    return true;
  };
  skip();
  if (i >= line.size() || line[i++] != '{') return false;
  for (;;) {
    skip();
    std::string key, value;
    if (!string_at(key)) return false;
    skip();
    if (i >= line.size() || line[i++] != ':') return false;
    skip();
    if (i < line.size() && line[i] == '"') {
      if (!string_at(value)) return false;
    } else {
      const size_t start = i;
      while (i < line.size() &&
             (std::isdigit(static_cast<unsigned char>(line[i])) || line[i] == '-' || line[i] == '.'))
        ++i;
      if (i == start) return false;
      value = line.substr(start, i - start);
    }
    fields.emplace_back(key, value);
    skip();
    if (i < line.size() && line[i] == ',') {
      ++i;
      continue;
    }
    if (i < line.size() && line[i] == '}') {
      ++i;
      break;
    }
    return false;
  }
  return i == line.size();
}

struct TraceEvent {
  std::vector<std::pair<std::string, std::string>> fields;
  std::string get(const std::string& key) const {
    for (const auto& [k, v] : fields)
      if (k == key) return v;
    return "";
  }
  std::string ev() const { return get("ev"); }
};

// Every line of a trace file; `ok` false when a line is not a flat object.
inline std::vector<TraceEvent> read_trace(const std::string& path, bool& ok) {
  std::vector<TraceEvent> events;
  std::istringstream in(read_file(path));
  std::string line;
  ok = true;
  while (std::getline(in, line)) {
    TraceEvent e;
    if (!parse_json_line(line, e.fields)) ok = false;
    events.push_back(e);
  }
  return events;
}

struct Wav {
  int sample_rate = 0, channels = 0, bits = 0;
  std::vector<int16_t> samples;
};

// Reads a canonical 44-byte-header PCM WAV; false when the header is not
// what it should be.
inline bool read_wav(const std::string& path, Wav& wav) {
  const std::string b = read_file(path);
  if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 8, "WAVEfmt ") != 0 ||
      b.compare(36, 4, "data") != 0)
    return false;
  auto u16 = [&](size_t at) {
    return static_cast<unsigned>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
  };
  auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
  if (u32(4) != b.size() - 8 || u16(20) != 1) return false;
  wav.channels = static_cast<int>(u16(22));
  wav.sample_rate = static_cast<int>(u32(24));
  wav.bits = static_cast<int>(u16(34));
  const unsigned data = u32(40);
  if (data != b.size() - 44) return false;
  wav.samples.resize(data / 2);
  for (size_t i = 0; i < wav.samples.size(); ++i) wav.samples[i] = static_cast<int16_t>(u16(44 + 2 * i));
  return true;
}

// Stretches of samples that are not silent, as [first, last] sample
// indices; silences shorter than `min_gap` samples do not split a stretch.
inline std::vector<std::pair<size_t, size_t>> sounding_stretches(const std::vector<int16_t>& s,
                                                                 size_t min_gap = 441) {
  std::vector<std::pair<size_t, size_t>> out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == 0) continue;
    if (!out.empty() && i - out.back().second <= min_gap)
      out.back().second = i;
    else
      out.emplace_back(i, i);
  }
  return out;
}

// The pitch of s[first, last] from its sign changes.
inline double pitch_hz(const std::vector<int16_t>& s, size_t first, size_t last, int rate) {
  int crossings = 0;
  size_t first_cross = 0, last_cross = 0;
  for (size_t i = first + 1; i <= last; ++i) {
    if ((s[i - 1] < 0) != (s[i] < 0)) {
      if (crossings == 0) first_cross = i;
      last_cross = i;
      ++crossings;
    }
  }
  if (crossings < 3) return 0;
  const double seconds = static_cast<double>(last_cross - first_cross) / rate;
  return (crossings - 1) / 2.0 / seconds;
}

}  // namespace host_test

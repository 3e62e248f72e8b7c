// The palette file commands on library files from 1 byte to the largest
// the format allows (65,535 bytes), each beside a plain host program doing
// the least the same file needs, in the same run: the load command's work
// on the file (read, checked, listed, the first record's registers set) and
// the whole command with its screen, against fgetc and sscanf of every
// line; the save that replaces a record against a write, fsync and rename
// of the same bytes. Besides, the load's reading and checking alone on the
// largest file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/side_by_side.h"
#include "console/display_metrics.h"
#include "console/tones.h"
#include "editor/shared_state.h"
#include "palfile/library.h"
#include "palfile/palfile.h"
#include "pc/dos_files.h"
#include "pc/graph.h"
#include "pc/machine.h"

namespace {

std::string register_line(int r, double h, double l, double s) {
  char line[80];
  std::snprintf(line, sizeof line, "  %2d         %7.5f      %7.5f     %7.5f\r\n", r, h, l, s);
  return line;
}

std::string head(const std::string& name) {
  return "Palette descriptor: " + name + "\r\n Register      Hue        Bright        Sat\r\n" +
         std::string(44, '=') + "\r\n";
}

std::string record(const std::string& name) {
  std::string text = head(name);
  for (int r = 1; r <= 14; ++r)
    text += register_line(r, palette_table[r].hue, palette_table[r].lightness, palette_table[r].saturation);
  return text + "end\r\n";
}

// A library of exactly `size` bytes: records as the save command writes
// them from the table, then one whose descriptor and register lines make
// up the rest. Below the size of one record, a file of that many bytes
// that is no library at all.
std::string library_of_size(size_t size) {
  if (size < 2 * record("RECORD 0").size()) return std::string(size, 'x');
  std::string text;
  for (int n = 0;; ++n) {
    const std::string next = record("RECORD " + std::to_string(n));
    if (text.size() + 2 * next.size() >= size) break;
    text += next;
  }
  size_t rest = size - text.size();
  size_t m = (rest - 118) / 47, d = rest - 118 - 47 * m;
  std::string last = head(std::string(d, 'Z'));
  for (size_t i = 0; i < m; ++i) last += register_line(static_cast<int>(i % 14) + 1, 0.5, 0.5, 0.5);
  return text + last + "end\r\n";
}

// A PC in the editor's graphics mode with a scratch drive holding LIB.
struct Setup {
  explicit Setup(size_t size) {
    char pattern[] = "/tmp/palbench-XXXXXX";
    dir = mkdtemp(pattern);
    pc::MachineOptions options;
    options.drives['C'] = dir;
    pc::machine().reset(options);
    gr_setvideomode(18);
    display_type = 1;
    // Tones are the PC's busy-waits, long by design: the commands' own
    // work is timed, with the tones silent and instant.
    saved_sound = tone_sound;
    saved_pause = tone_pause;
    tone_sound = [](uint16_t, uint32_t) -> int16_t { return 0; };
    tone_pause = [](uint32_t) {};
    for (int r = 1; r <= 14; ++r) palette_table[r] = {r / 15.0f, 0.5f, 0.5f};
    contents = library_of_size(size);
    std::ofstream(path(), std::ios::binary) << contents;
  }
  ~Setup() {
    tone_sound = saved_sound;
    tone_pause = saved_pause;
    unlink(path().c_str());
    unlink((dir + "/PLAIN").c_str());
    rmdir(dir.c_str());
    pc::machine().reset();
  }
  std::string path() const { return dir + "/LIB"; }
  void type(const std::string& keys) {
    for (unsigned char c : keys) pc::machine().keyboard.push_char(c);
  }
  std::string dir, contents;
  int16_t (*saved_sound)(uint16_t, uint32_t) = nullptr;
  void (*saved_pause)(uint32_t) = nullptr;
};

// The least a C program does to read a library: every character by fgetc,
// every line by sscanf.
void fgetc_and_sscanf(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return;
  char line[96];
  size_t n = 0;
  int c;
  while ((c = std::fgetc(f)) != EOF) {
    if (c != '\n' && n + 1 < sizeof line) {
      line[n++] = static_cast<char>(c);
      continue;
    }
    line[n] = 0;
    n = 0;
    int r = 0;
    float h = 0, l = 0, s = 0;
    benchmark::DoNotOptimize(std::sscanf(line, "%d %f %f %f", &r, &h, &l, &s));
  }
  std::fclose(f);
}

// The load command's work on the file, from the name it was given to the
// registers set: the file read whole and checked (or refused), its records
// listed, the first one's lines checked and loaded into the registers.
void BM_LibraryLoad(benchmark::State& state) {
  Setup setup(static_cast<size_t>(state.range(0)));
  bench::side_by_side(
      state,
      [&] {
        if (read_library_file("LIB") != 0) return;
        int16_t count = 0;
        scan_records(&count);
        load_record(0);
        free_library();
      },
      [&] { fgetc_and_sscanf(setup.path()); });
}
BENCHMARK(BM_LibraryLoad)
    ->Arg(1)
    ->Arg(1800)
    ->Arg(4096)
    ->Arg(16384)
    ->Arg(65535)
    ->Unit(benchmark::kMicrosecond);

// The whole load command as the user meets it, screen and all: the message
// window, the name typed, the record list, Enter on the first record (a file
// that is no library is answered by a message, and Esc ends the command).
void BM_LoadCommandWithItsScreen(benchmark::State& state) {
  Setup setup(static_cast<size_t>(state.range(0)));
  const bool library = setup.contents.size() > 1000;
  char returned[file_name_size] = "";
  bench::side_by_side(
      state,
      [&] {
        setup.type(library ? "LIB\r\r" : "LIB\r\r\x1b");
        load_palette("", returned);
      },
      [&] { fgetc_and_sscanf(setup.path()); });
}
BENCHMARK(BM_LoadCommandWithItsScreen)->Arg(1)->Arg(1800)->Arg(65535)->Unit(benchmark::kMicrosecond);

void BM_ReadCheckAndScanLargestFile(benchmark::State& state) {
  Setup setup(65535);
  for (auto _ : state) {
    library_file = dos_fopen("LIB", "rt");
    is_palette_file();
    int32_t n = read_library();
    bool ok = library_well_formed(library_text, static_cast<size_t>(n));
    int16_t count = 0;
    scan_records(&count);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(count);
    free_library();
  }
}
BENCHMARK(BM_ReadCheckAndScanLargestFile)->Unit(benchmark::kMicrosecond);

// The same bytes written to a new file beside PLAIN, synced and renamed
// onto it: what any save that keeps the old file whole until the new one
// is complete costs the disk.
void write_sync_rename(const std::string& dir, const std::string& bytes) {
  const std::string temp = dir + "/PLAIN.new", target = dir + "/PLAIN";
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  benchmark::DoNotOptimize(write(fd, bytes.data(), bytes.size()));
  fsync(fd);
  close(fd);
  rename(temp.c_str(), target.c_str());
}

void BM_ReplaceRecordSave(benchmark::State& state) {
  Setup setup(static_cast<size_t>(state.range(0)));
  char returned[file_name_size] = "";
  bench::side_by_side(
      state,
      [&] {
        // Modify, replace a record, the first one, keeping its name: the
        // file comes out as it was, ready for the next round.
        setup.type("LIB\r11\r\r");
        save_palette("", returned);
      },
      [&] { write_sync_rename(setup.dir, setup.contents); });
}
BENCHMARK(BM_ReplaceRecordSave)->Arg(1800)->Arg(4096)->Arg(16384)->Arg(65535)->Unit(benchmark::kMicrosecond);

}  // namespace

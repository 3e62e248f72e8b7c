// Times of the palette file commands on the largest library file the format
// allows (65,535 bytes): the whole load command, its reading and checking
// alone, and a save that replaces one record (which writes the file beside
// itself, syncs it to disk and puts it in place).
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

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

// Records as the save command writes them from the table, then one record
// whose descriptor and register lines fill the file to exactly 65,535 bytes.
std::string largest_library() {
  std::string record;
  std::string text;
  for (int n = 0;; ++n) {
    record = head("RECORD " + std::to_string(n));
    for (int r = 1; r <= 14; ++r)
      record +=
          register_line(r, palette_table[r].hue, palette_table[r].lightness, palette_table[r].saturation);
    record += "end\r\n";
    if (text.size() + 2 * record.size() >= 65535) break;
    text += record;
  }
  size_t rest = 65535 - text.size();
  size_t m = (rest - 118) / 47, d = rest - 118 - 47 * m;
  std::string last = head(std::string(d, 'Z'));
  for (size_t i = 0; i < m; ++i) last += register_line(static_cast<int>(i % 14) + 1, 0.5, 0.5, 0.5);
  return text + last + "end\r\n";
}

// A PC in the editor's graphics mode with a scratch drive holding BIG.
struct Setup {
  Setup() {
    char pattern[] = "/tmp/palbench-XXXXXX";
    dir = mkdtemp(pattern);
    pc::MachineOptions options;
    options.drives['C'] = dir;
    pc::machine().reset(options);
    gr_setvideomode(18);
    display_type = 1;
    speed_factor = 0.0f;  // silent, instant tones: the commands' own work is timed
    for (int r = 1; r <= 14; ++r) palette_table[r] = {r / 15.0f, 0.5f, 0.5f};
    contents = largest_library();
    std::ofstream(dir + "/BIG", std::ios::binary) << contents;
  }
  ~Setup() {
    unlink((dir + "/BIG").c_str());
    rmdir(dir.c_str());
    pc::machine().reset();
  }
  void type(const std::string& keys) {
    for (unsigned char c : keys) pc::machine().keyboard.push_char(c);
  }
  std::string dir, contents;
};

void BM_LoadLargestFile(benchmark::State& state) {
  Setup setup;
  char returned[file_name_size] = "";
  for (auto _ : state) {
    setup.type("BIG\r\r");  // the name, then the first record in the list
    load_palette("", returned);
  }
  state.SetLabel(std::to_string(setup.contents.size()) + " bytes");
}
BENCHMARK(BM_LoadLargestFile)->Unit(benchmark::kMicrosecond);

void BM_ReadCheckAndScanLargestFile(benchmark::State& state) {
  Setup setup;
  for (auto _ : state) {
    library_file = dos_fopen("BIG", "rt");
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

void BM_ReplaceRecordSave(benchmark::State& state) {
  Setup setup;
  char returned[file_name_size] = "";
  for (auto _ : state) {
    // Modify, replace a record, the first one, keeping its name: the file
    // comes out as it was, ready for the next round.
    setup.type("BIG\r11\r\r");
    save_palette("", returned);
  }
}
BENCHMARK(BM_ReplaceRecordSave)->Unit(benchmark::kMicrosecond);

}  // namespace

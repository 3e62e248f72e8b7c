// The trace: one JSON object per line for each mode set, palette and DAC
// write, tone, key taken, file opened, command run, disk change and the
// exit, each with its time in milliseconds of PC time since the machine
// started.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "pc/observer.h"

namespace host {

// `text` as a JSON string literal, quotes included. Bytes from 80h up are
// the PC's code-page characters and are written as \u0080 to \u00ff, so the
// line stays ASCII and the byte values can be read back.
std::string json_string(const std::string& text);

// Milliseconds with three decimals, as the trace writes times and lengths.
std::string json_ms(double ms);

class TraceWriter : public pc::MachineObserver {
 public:
  TraceWriter() = default;
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;
  ~TraceWriter() override;

  // Creates the file (the trace is written as it happens, a line at a time,
  // so it shows everything up to the last event even if the run is killed).
  bool open(const std::string& path, std::string& error);
  // Writes to a stream the caller owns (tests).
  void open(FILE* stream);
  // Flushes and closes; false with a message when a write failed.
  bool close(std::string& error);

  void mode_set(int mode) override;
  void palette_written(int reg, int value) override;
  void dac_written(int reg, int r, int g, int b) override;
  void speaker_closed(uint16_t divisor, uint64_t open_us, uint64_t close_us) override;
  void key_taken(int code, bool extended) override;
  void file_opened(const std::string& op, const std::string& name) override;
  void command_run(const std::string& command) override;
  void disk_changed(int drive, int disk) override;
  void program_exit(int status) override;

 private:
  // Writes `{fields,"t":ms}` and a line feed; `fields` without braces.
  void line(const std::string& fields, uint64_t time_us);
  uint64_t now_us() const;
  // A write failed: nothing more is written, and close() reports why.
  void fail();

  FILE* stream_ = nullptr;
  bool owned_ = false;
  bool failed_ = false;
  int saved_errno_ = 0;
  std::string path_;
};

}  // namespace host

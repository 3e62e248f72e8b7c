// The trace as JSON lines, times in PC time.
#include "host/trace.h"

#include <cerrno>
#include <cstring>

#include "host/output_file.h"
#include "host/shown_text.h"
#include "pc/dos_temporaries.h"
#include "pc/machine.h"

namespace host {

// Works byte by byte, with no decoding of multi-byte characters, so a reader gets back exactly one
// character for each byte of the text.
std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c >= 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

std::string json_ms(double ms) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.3f", ms);
  return buf;
}

// A failure found here has no one to be told to; an owner that wants the message calls close()
// first, after which this does nothing.
TraceWriter::~TraceWriter() {
  std::string ignored;
  close(ignored);
}

bool TraceWriter::open(const std::string& path, std::string& error) {
  std::string ignored;
  close(ignored);
  // A write over the file-size limit fails instead of ending the program.
  pc::prepare_for_writes();
  // Standard output (or another open stream) named as the trace is
  // written where it stands, so that the trace's lines and the program's
  // output follow each other instead of overwriting each other.
  // A named pipe that nothing reads is refused at once.
  const int fd = stream_descriptor(path);
  stream_ = fd >= 0 ? open_stream(fd, error, path) : open_without_waiting(path, true);
  if (!stream_) {
    error = "cannot write the trace " + shown_text(path, 4096) + ": " + output_failure(errno);
    return false;
  }
  owned_ = true;
  // The failure state belongs to one trace: left set from an earlier one, it would make line()
  // drop everything.
  failed_ = false;
  saved_errno_ = 0;
  path_ = path;
  return true;
}

// With owned_ false, close() flushes the stream but leaves closing it to the caller.
void TraceWriter::open(FILE* stream) {
  std::string ignored;
  close(ignored);
  stream_ = stream;
  owned_ = false;
  failed_ = false;
  saved_errno_ = 0;
  path_ = "the trace";
}

bool TraceWriter::close(std::string& error) {
  if (!stream_) return true;
  // The flush and the fclose below come before the failed_ test in their conditions, so they run
  // even after a failed write, while the errno kept stays that of the first failure.
  if ((std::fflush(stream_) != 0 || std::ferror(stream_)) && !failed_) fail();
  if (owned_ && std::fclose(stream_) != 0 && !failed_) fail();
  // Cleared before either return, so that a second close() cannot close the stream twice.
  stream_ = nullptr;
  if (failed_) {
    error = "cannot write the trace " + shown_text(path_, 4096) + ": " +
            (saved_errno_ ? std::strerror(saved_errno_) : "write failed");
    return false;
  }
  return true;
}

// Has to follow the failing call directly, before anything else can change errno.
void TraceWriter::fail() {
  failed_ = true;
  saved_errno_ = errno;
}

uint64_t TraceWriter::now_us() const { return pc::machine().clock.now_us(); }

// A comma follows the fields, so they must not be empty, and text in them must already be escaped.
// Mode 3 set at 1,234,567 us gives {"ev":"mode","mode":3,"t":1234.567}.
void TraceWriter::line(const std::string& fields, uint64_t time_us) {
  if (!stream_) return;
  const std::string text = "{" + fields + ",\"t\":" + json_ms(time_us / 1000.0) + "}\n";
  if (failed_) return;
  if (std::fwrite(text.data(), 1, text.size(), stream_) != text.size()) {
    fail();
    return;
  }
  // A line at a time: whoever reads the trace sees whole events.
  if (std::fflush(stream_) != 0) fail();
}

void TraceWriter::mode_set(int mode) { line("\"ev\":\"mode\",\"mode\":" + std::to_string(mode), now_us()); }

void TraceWriter::palette_written(int reg, int value) {
  line("\"ev\":\"palette\",\"reg\":" + std::to_string(reg) + ",\"value\":" + std::to_string(value), now_us());
}

void TraceWriter::dac_written(int reg, int r, int g, int b) {
  line("\"ev\":\"dac\",\"reg\":" + std::to_string(reg) + ",\"r\":" + std::to_string(r) +
           ",\"g\":" + std::to_string(g) + ",\"b\":" + std::to_string(b),
       now_us());
}

// The line is stamped with the tone's end, so its start is t less ms: open at 2,000,000 and closed
// at 2,250,500 gives ms 250.500 and t 2250.500. A close before the open counts as length 0, as the
// unsigned difference would wrap.
void TraceWriter::speaker_closed(uint16_t divisor, uint64_t open_us, uint64_t close_us) {
  const uint64_t length_us = close_us >= open_us ? close_us - open_us : 0;
  line("\"ev\":\"tone\",\"divisor\":" + std::to_string(divisor) + ",\"ms\":" + json_ms(length_us / 1000.0),
       close_us);
}

void TraceWriter::key_taken(int code, bool extended) {
  line("\"ev\":\"key\",\"code\":" + std::to_string(code) + ",\"ext\":" + (extended ? "1" : "0"), now_us());
}

void TraceWriter::file_opened(const std::string& op, const std::string& name) {
  line("\"ev\":\"file\",\"op\":" + json_string(op) + ",\"name\":" + json_string(name), now_us());
}

void TraceWriter::command_run(const std::string& command) {
  line("\"ev\":\"command\",\"command\":" + json_string(command), now_us());
}

void TraceWriter::disk_changed(int drive, int disk) {
  // Only the lowest bit counts, so the letter is A or B and needs no escaping.
  const std::string letter(1, static_cast<char>('A' + (drive & 1)));
  line("\"ev\":\"disk\",\"drive\":\"" + letter + "\",\"disk\":" + std::to_string(disk), now_us());
}

void TraceWriter::program_exit(int status) {
  line("\"ev\":\"exit\",\"status\":" + std::to_string(status), now_us());
}

}  // namespace host

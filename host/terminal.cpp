// The terminal host: raw keyboard input from the host's standard input,
// decoded from the terminal's byte sequences into PC keys.
#include "host/terminal.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/disk_key.h"
#include "host/front_end_title.h"
#include "host/pc_time.h"
#include "host/terminal_mode.h"
#include "host/text_terminal.h"
#include "pc/code_page_437.h"
#include "pc/dos_process.h"
#include "pc/key_codes.h"
#include "pc/machine.h"

namespace host {
namespace {

// How long the rest of an escape sequence may take to arrive.
constexpr int escape_wait_ms = 30;

// More bytes than any sequence below holds, Esc included.
constexpr size_t longest_sequence = 16;

constexpr int esc = key::escape;

struct Sequence {
  const char* text;  // after the Esc
  int scan;
};

// The sequences xterm-like terminals send, and the keys they stand for.
constexpr Sequence sequences[] = {
    {"[A", scan::up},       {"[B", scan::down},       {"[C", scan::right}, {"[D", scan::left},
    {"[H", scan::home},     {"[F", scan::end},        {"OA", scan::up},    {"OB", scan::down},
    {"OC", scan::right},    {"OD", scan::left},       {"OH", scan::home},  {"OF", scan::end},
    {"[1~", scan::home},    {"[2~", scan::insert},    {"[3~", scan::del},  {"[4~", scan::end},
    {"[5~", scan::page_up}, {"[6~", scan::page_down}, {"[7~", scan::home}, {"[8~", scan::end},
    {"OP", scan::f1},       {"OQ", scan::f2},         {"OR", scan::f3},    {"OS", scan::f4},
    {"[11~", scan::f1},     {"[12~", scan::f2},       {"[13~", scan::f3},  {"[14~", scan::f4},
    {"[15~", scan::f5},     {"[17~", scan::f6},       {"[18~", scan::f7},  {"[19~", scan::f8},
    {"[20~", scan::f9},     {"[21~", scan::f10},      {"[23~", scan::f11}, {"[24~", scan::f12},
    {"[[A", scan::f1},      {"[[B", scan::f2},        {"[[C", scan::f3},   {"[[D", scan::f4},
    {"[[E", scan::f5},
};

// Ctrl+F4 (and with Shift, drive B's) as xterm, VT220-style and rxvt-style
// terminals send it: the host's next-disk key.
constexpr Sequence disk_sequences[] = {
    {"[1;5S", 0}, {"[14;5~", 0}, {"[14^", 0}, {"O5S", 0},
    {"[1;6S", 1}, {"[14;6~", 1}, {"[14@", 1}, {"O6S", 1},
};

int plain_key(unsigned char byte) {
  if (byte == '\n' || byte == '\r') return key::enter;
  if (byte == key::del) return key::backspace;
  return byte;
}

}  // namespace

void TerminalKeyDecoder::feed_utf8(unsigned char byte, std::vector<int>& keys) {
  if (!character_.empty() && (byte & 0xC0) != 0x80) {
    character_.clear();  // cut short: the new byte starts afresh
    feed(byte, keys);
    return;
  }
  character_ += static_cast<char>(byte);
  const size_t length = pc::utf8_sequence_length(static_cast<unsigned char>(character_[0]));
  if (length < 2) {
    character_.clear();  // a stray continuation byte or no lead byte at all
    return;
  }
  if (character_.size() < length) return;
  size_t at = 0;
  char32_t cp = 0;
  if (pc::next_utf8_code_point(character_, at, cp)) {
    const int code = pc::cp437_of_code_point(cp);
    if (code >= 0) keys.push_back(code);
  }
  character_.clear();
}

void TerminalKeyDecoder::feed(unsigned char byte, std::vector<int>& keys) {
  if (dropping_) {
    if ((byte >= '0' && byte <= '9') || byte == ';') return;
    dropping_ = false;
    if (byte >= 0x40 && byte <= 0x7E) return;  // the sequence's final byte
  }
  if (utf8_ && pending_.empty() && (byte >= 0x80 || !character_.empty())) {
    feed_utf8(byte, keys);
    return;
  }
  if (pending_.empty()) {
    if (byte == esc) {
      pending_ += static_cast<char>(byte);
    } else if (byte != 0) {
      keys.push_back(plain_key(byte));
    }
    return;
  }
  pending_ += static_cast<char>(byte);
  const std::string body = pending_.substr(1);
  bool prefix = false;
  auto look_up = [&](const auto& table, int base) {
    for (const Sequence& s : table) {
      if (body == s.text) {
        keys.push_back(base + s.scan);
        pending_.clear();
        return true;
      }
      if (std::strncmp(s.text, body.c_str(), body.size()) == 0) prefix = true;
    }
    return false;
  };
  if (look_up(sequences, extended) || look_up(disk_sequences, next_disk)) return;
  if (prefix) return;
  // Not a sequence we know. An Esc then an Esc: the first was a lone Esc.
  if (byte == esc) {
    type_lone_escape(keys);
    return;
  }
  // A known-looking sequence that ended otherwise (modifiers and the like):
  // an unknown CSI sequence is dropped whole; anything else is typed.
  const bool csi = body.size() >= 2 && (body[0] == '[' || body[0] == 'O');
  if (csi && byte >= 0x40 && byte <= 0x7E) {
    pending_.clear();
    return;
  }
  if (csi && ((byte >= '0' && byte <= '9') || byte == ';')) {
    // Parameters go on. Past the length of any sequence we know the rest is
    // passed over unkept, up to its final byte.
    if (pending_.size() > longest_sequence) {
      pending_.clear();
      dropping_ = true;
    }
    return;
  }
  type_lone_escape(keys);
}

void TerminalKeyDecoder::type_lone_escape(std::vector<int>& keys) {
  const std::string rest = pending_.substr(1);
  pending_.clear();
  keys.push_back(esc);
  for (unsigned char c : rest) feed(c, keys);
}

void TerminalKeyDecoder::flush(std::vector<int>& keys) {
  if (!pending_.empty()) type_lone_escape(keys);
  character_.clear();
  dropping_ = false;
}

namespace {

class TerminalHost : public FrontEnd {
 public:
  TerminalHost(const HostOptions& options, ScriptPlayer& script)
      : script_(script), terminal_(options), decoder_(locale_is_utf8()), raw_(enter_raw_mode()) {
    pc::machine().observers.attach(&disk_title_);
    update_title();
  }
  ~TerminalHost() override {
    shutdown();
    pc::machine().observers.detach(&disk_title_);
  }

  void wait_for_input(int timeout_ms) override {
    update_title();
    if (script_.play(timeout_ms, time_, sleep_ms)) return;
    read_keys(timeout_ms);
    update_title();
    time_.catch_up();
  }
  void idle() override {
    time_.pace();
    update_title();
  }
  void video_mode_set(int mode) override { terminal_.video_mode_set(mode); }
  void cursor_set(int row, int col) override { terminal_.cursor_set(row, col); }
  bool console_output(const char* data, size_t size) override { return terminal_.console_output(data, size); }

  void shutdown() override {
    terminal_.restore_title();
    if (raw_) {
      leave_raw_mode();
      raw_ = false;
    }
  }

 private:
  // The title as the window has it: the program's name and the drives'.
  void update_title() {
    const std::string words = disk_title_.words(DiskTitle::Clock::now());
    if (title_shown_ && words == shown_words_) return;
    title_shown_ = true;
    shown_words_ = words;
    terminal_.set_title(words.empty() ? program_title() : program_title() + "  " + words);
  }
  // Delivers what was typed on standard input into the keyboard, waiting at
  // most `timeout_ms` for it.
  void read_keys(int timeout_ms);
  void deliver(const std::vector<int>& keys);
  // Standard input failed (errno tells why): what was typed is delivered,
  // and no key will come any more.
  void input_failed(std::vector<int>& keys);
  // No key will ever come: says why on stderr ("keyboard input ended", or
  // the failure) and ends the program with status 2.
  [[noreturn]] void end_of_input();

  ScriptPlayer& script_;
  PcTime time_{true};
  TextTerminal terminal_;
  TerminalKeyDecoder decoder_;
  bool raw_ = false;
  bool input_ended_ = false;
  std::string input_error_;  // why standard input failed; empty: it ended
  DiskTitle disk_title_;
  bool title_shown_ = false;
  std::string shown_words_;
};

void TerminalHost::deliver(const std::vector<int>& keys) {
  pc::Keyboard& keyboard = pc::machine().keyboard;
  for (int k : keys) {
    if (k >= TerminalKeyDecoder::next_disk)
      next_disk_key(k != TerminalKeyDecoder::next_disk);
    else if (k >= TerminalKeyDecoder::extended)
      keyboard.push_extended(static_cast<uint8_t>(k - TerminalKeyDecoder::extended));
    else
      keyboard.push_char(static_cast<uint8_t>(k));
  }
}

void TerminalHost::read_keys(int timeout_ms) {
  if (input_ended_) end_of_input();
  std::vector<int> keys;
  int wait = timeout_ms;
  for (;;) {
    pollfd fd{0, POLLIN, 0};
    const int ready = ::poll(&fd, 1, decoder_.has_pending() ? escape_wait_ms : wait);
    if (ready < 0 && errno == EINTR) break;
    if (ready < 0) {
      input_failed(keys);
      break;
    }
    if (ready == 0) {
      decoder_.flush(keys);
      break;
    }
    unsigned char buf[64];
    const ssize_t n = ::read(0, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) break;
    if (n < 0) {
      input_failed(keys);
      break;
    }
    if (n == 0) {
      // End of input: what was typed is delivered; the next wait ends the
      // program, as no key will ever come.
      decoder_.flush(keys);
      input_ended_ = true;
      break;
    }
    for (ssize_t i = 0; i < n; ++i) decoder_.feed(buf[i], keys);
    if (!keys.empty() && !decoder_.has_pending()) break;
    wait = 0;
  }
  deliver(keys);
  if (keys.empty() && input_ended_) end_of_input();
}

void TerminalHost::input_failed(std::vector<int>& keys) {
  input_error_ = std::strerror(errno);
  decoder_.flush(keys);
  input_ended_ = true;
}

void TerminalHost::end_of_input() {
  if (input_error_.empty())
    std::fputs("keyboard input ended\n", stderr);
  else
    std::fprintf(stderr, "keyboard input failed: %s\n", input_error_.c_str());
  throw pc::ProgramExit{2};
}

}  // namespace

std::unique_ptr<FrontEnd> create_terminal_host(const HostOptions& options, ScriptPlayer& script) {
  return std::make_unique<TerminalHost>(options, script);
}

}  // namespace host

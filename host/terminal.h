// The host without a window: the keyboard is the host's standard input (a
// terminal in raw mode, or whatever is piped in), after the key script.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "host/front_end.h"
#include "host/options.h"
#include "host/script_player.h"

namespace host {

// Turns terminal input bytes into PC keys: printable and control bytes as
// themselves (LF and CR as Enter, DEL as Backspace), ANSI cursor, editing
// and function key sequences as extended keys. Keys come out as codes:
// ordinary keys as their character code, extended keys as 256 + scan code,
// and the host's next-disk key (Ctrl+F4) as next_disk, with Shift (drive
// B's) next_disk + 1.
class TerminalKeyDecoder {
 public:
  static constexpr int extended = 256;
  static constexpr int next_disk = 1024;
  // With `utf8`, the terminal's UTF-8 characters become their code page 437
  // bytes (those the code page lacks, and malformed bytes, are dropped);
  // without, bytes of the upper half are taken as they are.
  explicit TerminalKeyDecoder(bool utf8 = false) : utf8_(utf8) {}
  // Takes one byte; appends the keys it completes (none while an escape
  // sequence or a UTF-8 character is still incomplete).
  void feed(unsigned char byte, std::vector<int>& keys);
  // No more bytes came for a while: a lone Esc, or an unfinished sequence,
  // becomes its keys; an unfinished UTF-8 character is dropped.
  void flush(std::vector<int>& keys);
  bool has_pending() const { return !pending_.empty() || !character_.empty() || dropping_; }

 private:
  void feed_utf8(unsigned char byte, std::vector<int>& keys);
  // The pending Esc starts no sequence: it is typed as Esc, and the bytes
  // after it are taken afresh (an Esc among them may start one).
  void type_lone_escape(std::vector<int>& keys);
  bool utf8_;
  std::string pending_;    // an escape sequence so far, from its Esc
  std::string character_;  // a UTF-8 character so far
  bool dropping_ = false;  // passing over an overlong sequence's parameters
};

// The terminal front end: after the key script, the keys typed on standard
// input (in raw mode where it is a terminal); PC time paced to the host's
// clock. Plays `script` (which must outlive the front end).
std::unique_ptr<FrontEnd> create_terminal_host(const HostOptions& options, ScriptPlayer& script);

}  // namespace host

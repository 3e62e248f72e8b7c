// The host behaviour the window and the headless runner share: feeding the
// key script on demand, then the real keyboard, the terminal that follows
// the text screen, and PC time paced to the host's clock or left to run.
#include "host/host_base.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include "host/terminal_mode.h"
#include "pc/code_page_437.h"
#include "pc/dos_process.h"
#include "pc/machine.h"

namespace host {
namespace {

// A write may take only part of the bytes, so the rest is sent again from `done`. A signal is
// retried; after any other failure the remaining bytes are dropped and the run goes on.
void write_terminal(const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    const ssize_t n = ::write(1, s.data() + done, s.size() - done);
    if (n > 0)
      done += static_cast<size_t>(n);
    else if (n < 0 && errno == EINTR)
      continue;
    else
      break;
  }
}

}  // namespace

bool is_text_mode(int mode) { return mode <= 3 || mode == 7; }

// Members are initialised in the order the class declares them, so terminal_control_ must stay
// declared before utf8_terminal_, which reads it. Only a headless host without real_time runs
// unpaced.
HostBase::HostBase(const HostOptions& options)
    : terminal_control_(!options.headless && ::isatty(1) == 1),
      utf8_terminal_(terminal_control_ && locale_is_utf8()),
      paced_(!options.headless || options.real_time) {}

HostBase::HostBase() = default;

void HostBase::set_key_script(KeyScript script) {
  script_ = std::move(script);
  next_step_ = 0;
  waiting_ = false;
}

// Loops over steps that deliver no key (waits, shots, disk changes) and returns at a key, or when
// a wait outlasts the timeout. The position and the pending wait are kept in members, so the next
// call resumes there.
void HostBase::wait_for_input(int timeout_ms) {
  if (timeout_ms < 0) timeout_ms = 0;
  pc::Machine& machine = pc::machine();
  pc::Keyboard& keyboard = machine.keyboard;
  for (;;) {
    if (waiting_) {
      const uint64_t now = machine.clock.now_ns();
      if (now < wait_until_ns_) {
        const uint64_t most = uint64_t(timeout_ms) * 1000000;
        // With 500 ms left and a timeout of 100 ms, 100 ms pass and the call returns without a
        // key; later calls use up the rest. A timeout of 0 passes no time.
        let_time_pass(std::min(wait_until_ns_ - now, most));
        if (machine.clock.now_ns() < wait_until_ns_) return;
      }
      waiting_ = false;
    }
    if (script_done()) break;
    // The step counts as taken before it is carried out, so a key that returns from here is not
    // typed twice.
    const ScriptStep& step = script_[next_step_++];
    switch (step.kind) {
      case ScriptStep::Kind::key:
        keyboard.push_char(static_cast<uint8_t>(step.code));
        return;
      case ScriptStep::Kind::extended_key:
        keyboard.push_extended(static_cast<uint8_t>(step.code));
        return;
      case ScriptStep::Kind::wait:
        waiting_ = true;
        // The end is a moment in PC time, so time that passes between calls counts towards the
        // wait.
        wait_until_ns_ = machine.clock.now_ns() + uint64_t(step.wait_ms) * 1000000;
        break;
      case ScriptStep::Kind::shot:
        take_shot(step.file);
        break;
      case ScriptStep::Kind::disk:
        pc::machine().floppies.next_disk(step.code);
        break;
    }
  }
  if (real_keyboard_) {
    read_real_keys(timeout_ms);
    // Reading may have spent host time, so PC time is brought up to it before the program goes on.
    catch_up();
    return;
  }
  script_ended();
}

void HostBase::idle() {
  if (paced_) pacer_.pace(pc::machine().clock.now_ns());
}

void HostBase::let_time_pass(uint64_t ns) {
  if (ns == 0) return;
  if (!paced_) {
    pc::machine().clock.advance_ns(ns);
    return;
  }
  // Rounded up to whole milliseconds: 1,500,000 ns sleeps 2 ms, and 1 ns still sleeps 1 ms instead
  // of none, which would return at once without waiting.
  pass_time(static_cast<int>((ns + 999999) / 1000000));
  catch_up();
}

void HostBase::catch_up() {
  if (!paced_) return;
  pc::Clock& clock = pc::machine().clock;
  const uint64_t now = clock.now_ns();
  // The difference is unsigned, so this relies on caught_up never giving a time before `now`.
  clock.advance_ns(pacer_.caught_up(now) - now);
}

uint64_t HostBase::host_pc_us() {
  const uint64_t now = pc::machine().clock.now_ns();
  return (paced_ ? pacer_.host_pc_ns(now) : now) / 1000;
}

void HostBase::read_real_keys(int timeout_ms) {
  if (timeout_ms > 0) pass_time(timeout_ms);
}

void HostBase::pass_time(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void HostBase::take_shot(const std::string& path) {
  std::string error;
  if (!write_shot(path, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    // The failure is only remembered here, for shot_failed(); the script carries on with its next
    // step.
    shot_failed_ = true;
  }
}

void HostBase::script_ended() {
  std::fputs("key script ended\n", stderr);
  // The exception unwinds through wait_for_input to whoever runs the program, so no code after the
  // call is reached.
  throw pc::ProgramExit{2};
}

void HostBase::next_disk_key(bool second_drive) {
  pc::Floppies& floppies = pc::machine().floppies;
  const bool only_b = floppies.drive(0).stack.empty() && !floppies.drive(1).stack.empty();
  floppies.next_disk(second_drive || only_b ? 1 : 0);
}

void HostBase::video_mode_set(int mode) {
  if (terminal_control_ && is_text_mode(mode)) write_terminal("\x1b[2J\x1b[H");
}

void HostBase::cursor_set(int row, int col) {
  if (!terminal_control_) return;
  char buf[32];
  // BIOS rows and columns count from 0, the terminal's from 1: row 0, column 0 is sent as 1;1.
  std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", row + 1, col + 1);
  write_terminal(buf);
}

bool HostBase::console_output(const char* data, size_t size) {
  // False means nothing was written here, while true means the bytes were taken.
  if (!utf8_terminal_) return false;
  std::string out;
  out.reserve(size);
  for (size_t i = 0; i < size; ++i) {
    const auto c = static_cast<uint8_t>(data[i]);
    if (c < 0x7F)
      out += static_cast<char>(c);
    else
      pc::append_utf8(out, pc::cp437_glyph(c));
  }
  write_terminal(out);
  return true;
}

}  // namespace host

// The host behaviour the window and the headless runner share: feeding the
// key script on demand, then the real keyboard, and the terminal that
// follows the text screen.
#include "host/host_base.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <thread>

#include "pc/dos_process.h"
#include "pc/machine.h"

namespace host {
namespace {

bool is_text_mode(int mode) { return mode <= 3 || mode == 7; }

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

HostBase::HostBase(const HostOptions& options)
    : terminal_control_(!options.headless && ::isatty(1) == 1) {}

HostBase::HostBase() = default;

void HostBase::set_key_script(KeyScript script) {
  script_ = std::move(script);
  next_step_ = 0;
  waiting_ = false;
}

void HostBase::wait_for_input(int timeout_ms) {
  if (timeout_ms < 0) timeout_ms = 0;
  pc::Keyboard& keyboard = pc::machine().keyboard;
  for (;;) {
    if (waiting_) {
      const auto now = std::chrono::steady_clock::now();
      if (now < wait_until_) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(wait_until_ - now).count();
        const int ms = static_cast<int>(std::min<long long>(left, timeout_ms));
        if (ms > 0) pass_time(ms);
        if (std::chrono::steady_clock::now() < wait_until_) return;
      }
      waiting_ = false;
    }
    if (script_done()) break;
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
        wait_until_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(step.wait_ms);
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
    return;
  }
  script_ended();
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
    shot_failed_ = true;
  }
}

void HostBase::script_ended() {
  std::fputs("key script ended\n", stderr);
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
  std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", row + 1, col + 1);
  write_terminal(buf);
}

}  // namespace host

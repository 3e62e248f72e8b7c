// Playing the key script into the keyboard on demand.
#include "host/script_player.h"

#include <algorithm>
#include <cstdio>

#include "host/shot.h"
#include "pc/dos_process.h"
#include "pc/machine.h"

namespace host {

ScriptPlayer::ScriptPlayer(KeyScript script, ShotWriter write, CaptureControl* capture)
    : script_(std::move(script)),
      write_(write ? std::move(write) : ShotWriter(write_shot)),
      capture_(capture) {}

bool ScriptPlayer::play(int timeout_ms, PcTime& time, const std::function<void(int ms)>& pass_time) {
  // A negative timeout would become an enormous unsigned number in the conversion to nanoseconds
  // below.
  if (timeout_ms < 0) timeout_ms = 0;
  pc::Machine& machine = pc::machine();
  // The program waits: what it shows now is what a recording shows.
  if (capture_) capture_->look(true);
  for (;;) {
    // A wait outlasts the call that began it. For a 500 ms wait and a timeout of 100, each call
    // asks for at most 100 ms to pass and returns true without a key until the deadline is
    // reached; the script then goes on within that same call.
    if (waiting_) {
      const uint64_t now = machine.clock.now_ns();
      if (now < wait_until_ns_) {
        const uint64_t most = uint64_t(timeout_ms) * 1000000;
        time.let_pass(std::min(wait_until_ns_ - now, most), pass_time);
        if (machine.clock.now_ns() < wait_until_ns_) return true;
      }
      waiting_ = false;
    }
    if (done()) return false;
    // The position moves on before the step is carried out, so a step that fails is not tried
    // again.
    const ScriptStep& step = script_[next_step_++];
    switch (step.kind) {
      case ScriptStep::Kind::key:
        machine.keyboard.push_char(static_cast<uint8_t>(step.code));
        return true;
      case ScriptStep::Kind::extended_key:
        machine.keyboard.push_extended(static_cast<uint8_t>(step.code));
        return true;
      case ScriptStep::Kind::wait:
        waiting_ = true;
        // The deadline counts from the moment the script reaches this step; the next turn of the
        // loop starts serving it.
        wait_until_ns_ = machine.clock.now_ns() + uint64_t(step.wait_ms) * 1000000;
        break;
      case ScriptStep::Kind::shot: {
        std::string error;
        if (!write_(step.file, error)) {
          std::fprintf(stderr, "%s\n", error.c_str());
          shot_failed_ = true;
        }
        break;
      }
      case ScriptStep::Kind::disk:
        machine.floppies.next_disk(step.code);
        break;
      case ScriptStep::Kind::capture: {
        std::string said, error = "this program takes no captures";
        bool ok = false;
        // A nonzero code starts a capture and zero stops it. Without a capture control the preset
        // message is what gets printed.
        if (capture_) ok = step.code ? capture_->start(said, error) : capture_->stop(said, error);
        std::fprintf(stderr, "capture: %s\n", ok ? said.c_str() : error.c_str());
        if (!ok) shot_failed_ = true;
        break;
      }
    }
  }
}

void script_ended() {
  std::fputs("key script ended\n", stderr);
  // run_on_dos catches this and takes 2 as the program's status.
  throw pc::ProgramExit{2};
}

}  // namespace host

// The key script played into the PC's keyboard while the program waits for
// input: its keys one at a time, its waits in PC time, its shots and disk
// changes where they stand among the keys.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "host/capture_control.h"
#include "host/key_script.h"
#include "host/pc_time.h"

namespace host {

class ScriptPlayer {
 public:
  // Writes a shot the script asks for to `path`; on failure returns false
  // with a message in `error`.
  using ShotWriter = std::function<bool(const std::string& path, std::string& error)>;

  // The shots are written by `write` (write_shot unless given); the
  // script's captures are started and stopped on `capture` (none: a
  // script that asks for one is told so on stderr).
  explicit ScriptPlayer(KeyScript script = {}, ShotWriter write = {}, CaptureControl* capture = nullptr);

  // Runs the script up to and including its next key, which goes into
  // pc::machine().keyboard: a shot is written at that moment, a disk change
  // is made then, a wait delivers nothing until its PC time has passed
  // (letting at most `timeout_ms` of it pass on `time`, with `pass_time`
  // on a paced front end). Returns true when the program is to go on
  // waiting or has its key; false once the script is used up, when the
  // front end's own keyboard takes over (or script_ended ends the program).
  bool play(int timeout_ms, PcTime& time, const std::function<void(int ms)>& pass_time);

  bool done() const { return next_step_ >= script_.size(); }
  // Whether a shot or a capture the script asked for could not be written
  // (the run went on; the message went to stderr).
  bool shot_failed() const { return shot_failed_; }
  // The captures the script starts and stops, which the front end also
  // keeps looking at (null when there are none).
  CaptureControl* capture() const { return capture_; }

 private:
  KeyScript script_;
  ShotWriter write_;
  CaptureControl* capture_ = nullptr;
  size_t next_step_ = 0;
  bool waiting_ = false;
  uint64_t wait_until_ns_ = 0;  // in PC time
  bool shot_failed_ = false;
};

// The script is used up on a front end without a keyboard of its own: no
// key will ever come. Writes "key script ended" to stderr and ends the
// program with status 2 (throws pc::ProgramExit).
[[noreturn]] void script_ended();

}  // namespace host

// A front end is what the emulated PC runs on: the window (window.h), the
// terminal (terminal.h) or the headless runner (headless.h), each one class
// in its own file that implements pc::HostLink and is put together from
// small shared pieces instead of inheriting behaviour: the key script the
// runner owns and hands to it (ScriptPlayer, script_player.h: keys, waits,
// shots and disk changes played into the keyboard), PC time paced to the
// host's clock or left to run (PcTime, pc_time.h), the terminal that
// follows the text screen (TextTerminal, text_terminal.h), screen shots
// (shot.h) and the next-disk key (disk_key.h). Its wait_for_input plays the
// script first (ScriptPlayer::play) and, once that is used up, reads its
// own keyboard or ends the program (script_ended); its idle() paces PC
// time (PcTime::pace) and keeps its own display going. The runner
// (runner.cpp) resets the machine, makes the front end, sets it as
// pc::machine().host, runs the program and then calls shutdown(). A new
// front end is one more such class and one more branch in the runner.
#pragma once

#include "pc/host_link.h"

namespace host {

class FrontEnd : public pc::HostLink {
 public:
  // The program has ended and the machine no longer calls this front end;
  // its window goes, its terminal is put back. Called before the outputs
  // are closed, once, by the runner (the destructor does it too).
  virtual void shutdown() {}
  // The program has ended with `status`, and its text screen holds what it
  // wrote: a front end whose user may not have read it yet keeps showing
  // it, saying so, until the user is done (a key, or closing the window).
  // The default (headless, terminal) goes on at once.
  virtual void hold_last_screen(int /*status*/) {}
};

}  // namespace host

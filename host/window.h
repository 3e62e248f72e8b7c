// The SDL2 window front end: picture, keys and sound.
#pragma once
#include <memory>
#include <string>

#include "host/front_end.h"
#include "host/options.h"
#include "host/script_player.h"

namespace host {

class WindowHost : public FrontEnd {
 public:
  // For measurements: presents the picture at once, due or not; false when
  // the window shows nothing yet.
  virtual bool present_now() = 0;
};

// Opens nothing yet (the window appears when the program first waits or is
// busy); returns null with a message when no display can be used. Plays
// `script` (which must outlive the front end).
std::unique_ptr<WindowHost> create_window_host(const HostOptions& options, ScriptPlayer& script,
                                               std::string& error);

}  // namespace host

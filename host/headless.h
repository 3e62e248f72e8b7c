// The headless front end: no window, no terminal control, no keyboard of
// its own; the key script is the only input and video and sound are only
// recorded. PC time runs free unless --real-time paces it.
#pragma once
#include <memory>

#include "host/front_end.h"
#include "host/options.h"
#include "host/script_player.h"

namespace host {

// Plays `script` (which must outlive the front end).
std::unique_ptr<FrontEnd> create_headless_host(const HostOptions& options, ScriptPlayer& script);

}  // namespace host

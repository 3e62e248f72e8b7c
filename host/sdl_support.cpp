// SDL error reporting and subsystem ownership.
#include "host/sdl_support.h"

namespace host {

std::string sdl_error(const char* what) {
  std::string message = what;
  const char* reason = SDL_GetError();
  if (reason && *reason) {
    message += ": ";
    message += reason;
  }
  return message;
}

bool sdl_ok(int result, const char* what, std::string& error) {
  if (result >= 0) return true;
  error = sdl_error(what);
  return false;
}

SdlSubsystem::~SdlSubsystem() {
  if (flags_) SDL_QuitSubSystem(flags_);
}

bool SdlSubsystem::init(Uint32 flags, const char* what, std::string& error) {
  if (flags_) return true;
  // A signal (SIGINT, SIGTERM) ends the program as it does without a
  // window, rather than becoming a quit event that would end it with the
  // status of a normal end.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (!sdl_ok(SDL_InitSubSystem(flags), what, error)) return false;
  flags_ = flags;
  return true;
}

}  // namespace host

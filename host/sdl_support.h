// Owning handles for the SDL objects the window and its sound use, and the
// one place where a failed SDL call is turned into a message.
#pragma once
#include <SDL.h>

#include <memory>
#include <string>

namespace host {

struct SdlWindowDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct SdlRendererDeleter {
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct SdlTextureDeleter {
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};

using SdlWindow = std::unique_ptr<SDL_Window, SdlWindowDeleter>;
using SdlRenderer = std::unique_ptr<SDL_Renderer, SdlRendererDeleter>;
using SdlTexture = std::unique_ptr<SDL_Texture, SdlTextureDeleter>;

// "what: SDL's reason" for the call that just failed.
std::string sdl_error(const char* what);

// True when `result` (an SDL status: 0 success, negative failure) is a
// success; otherwise writes sdl_error(what) to `error`.
bool sdl_ok(int result, const char* what, std::string& error);

// One SDL subsystem (SDL_INIT_VIDEO, SDL_INIT_AUDIO) held for the lifetime of
// this object; SDL itself counts the holders. SDL takes no signals: they
// keep their own actions.
class SdlSubsystem {
 public:
  SdlSubsystem() = default;
  SdlSubsystem(const SdlSubsystem&) = delete;
  SdlSubsystem& operator=(const SdlSubsystem&) = delete;
  ~SdlSubsystem();
  // On failure returns false with a message in `error`.
  bool init(Uint32 flags, const char* what, std::string& error);
  bool held() const { return flags_ != 0; }
  // Lets the subsystem go without taking it down, when what that would
  // reach is gone (a display whose connection was lost): the process's end
  // does the rest.
  void abandon() { flags_ = 0; }

 private:
  Uint32 flags_ = 0;
};

}  // namespace host

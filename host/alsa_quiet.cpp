// ALSA's error handler replaced by one that writes nothing. SDL loads the
// ALSA library at run time; loading it here by the same name reaches the
// same library, so the handler is already in place when SDL opens a device.
// Nothing is linked against ALSA: where it is missing, nothing happens.
#include "host/alsa_quiet.h"

#include <dlfcn.h>

namespace host {
namespace {

// The form of ALSA's error handler: file, line, function, error number,
// then a printf format and its arguments.
using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetErrorHandler = int (*)(ErrorHandler);

void say_nothing(const char*, int, const char*, int, const char*, ...) {}

void quiet_once() {
  // The handle is kept: the library holds a pointer to our handler.
  void* library = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!library) return;
  auto set_handler = reinterpret_cast<SetErrorHandler>(::dlsym(library, "snd_lib_error_set_handler"));
  if (set_handler) set_handler(&say_nothing);
}

}  // namespace

void quiet_alsa() {
  static const bool done = (quiet_once(), true);
  (void)done;
}

}  // namespace host

// Process-wide registry of the DOS streams' temporary files, with the exit
// and signal handlers that remove whatever is still registered.
#include "pc/dos_temporaries.h"

#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace pc {
namespace {

constexpr int temp_slots = 64;
char temp_names[temp_slots][PATH_MAX];
volatile sig_atomic_t temp_used[temp_slots];

void remove_registered() {
  for (int i = 0; i < temp_slots; ++i) {
    if (temp_used[i]) unlink(temp_names[i]);
  }
}

void remove_on_signal(int sig) {
  remove_registered();
  signal(sig, SIG_DFL);
  raise(sig);
}

// Once: the handlers that remove abandoned temporaries when the process
// ends normally or is stopped by a signal nobody else handles.
void install_cleanup() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(remove_registered);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) {
      struct sigaction now {};
      now.sa_handler = remove_on_signal;
      sigemptyset(&now.sa_mask);
      sigaction(sig, &now, nullptr);
    }
  }
}

}  // namespace

int register_temporary(const std::string& path) {
  install_cleanup();
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < temp_slots; ++i) {
    if (!temp_used[i]) {
      std::memcpy(temp_names[i], path.c_str(), path.size() + 1);
      temp_used[i] = 1;
      return i;
    }
  }
  return -1;
}

void release_temporary(int slot) {
  if (slot >= 0 && slot < temp_slots) temp_used[slot] = 0;
}

}  // namespace pc

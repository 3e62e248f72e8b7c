// Raw mode and its undoing. The settings and the handlers' previous actions
// are plain statics, so that a signal handler can put them back with calls
// that are safe there (tcsetattr, sigaction, raise).
#include "host/terminal_mode.h"

#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <string>

#include "pc/dos_temporaries.h"

namespace host {
namespace {

// Signals that end the program (or dump its core) by default: each puts
// the terminal back, then has its previous action.
// (SIGXFSZ is left to the DOS files, which turn a write over the size
// limit into a failed write.)
constexpr int ending_signals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT,
                                  SIGBUS,  SIGFPE,  SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE,
                                  SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS};
constexpr int stop_signals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
constexpr int max_signal = 65;

termios saved_settings{};
termios raw_settings{};
volatile sig_atomic_t is_raw = 0;
volatile sig_atomic_t handlers_installed = 0;
struct sigaction previous[max_signal];
bool has_previous[max_signal];

void put_back() {
  if (is_raw) {
    ::tcsetattr(0, TCSANOW, &saved_settings);
    is_raw = 0;
  }
}

void on_ending_signal(int sig) {
  put_back();
  // The previous action takes the signal again once this handler returns
  // (it is blocked until then); a fault recurs on return.
  ::sigaction(sig, &previous[sig], nullptr);
  ::raise(sig);
}

void on_stop(int sig) {
  put_back();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  ::sigaction(sig, &stop, nullptr);
  ::raise(sig);  // stops once this handler returns
}

void install(int sig, void (*handler)(int)) {
  struct sigaction old {};
  if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
  struct sigaction now {};
  now.sa_handler = handler;
  sigemptyset(&now.sa_mask);
  if (::sigaction(sig, &now, nullptr) == 0) {
    previous[sig] = old;
    has_previous[sig] = true;
  }
}

void on_continue(int) {
  // Back from a stop: raw again, and ready for the next stop.
  if (handlers_installed && ::tcsetattr(0, TCSANOW, &raw_settings) == 0) is_raw = 1;
  for (int sig : stop_signals) {
    struct sigaction again {};
    again.sa_handler = on_stop;
    sigemptyset(&again.sa_mask);
    if (has_previous[sig]) ::sigaction(sig, &again, nullptr);
  }
}

void install_handlers() {
  for (int sig : ending_signals) install(sig, on_ending_signal);
  for (int sig : stop_signals) install(sig, on_stop);
  install(SIGCONT, on_continue);
  handlers_installed = 1;
  static bool at_exit = false;
  if (!at_exit) {
    at_exit = true;
    std::atexit(put_back);
  }
}

void remove_handlers() {
  if (!handlers_installed) return;
  handlers_installed = 0;
  for (int sig = 1; sig < max_signal; ++sig) {
    if (!has_previous[sig]) continue;
    has_previous[sig] = false;
    // Only where ours is still in place: a handler set after ours stays.
    struct sigaction now {};
    if (::sigaction(sig, nullptr, &now) != 0) continue;
    if (now.sa_handler == on_ending_signal || now.sa_handler == on_stop || now.sa_handler == on_continue)
      ::sigaction(sig, &previous[sig], nullptr);
  }
}

}  // namespace

bool enter_raw_mode() {
  if (is_raw) return true;
  if (::isatty(0) != 1 || ::tcgetattr(0, &saved_settings) != 0) return false;
  raw_settings = saved_settings;
  // Keys one by one, unechoed; Ctrl-C and Ctrl-S reach the program as
  // keys, as they do on the PC (DOS's own Ctrl-C check ends it).
  raw_settings.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
  raw_settings.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR));
  raw_settings.c_cc[VMIN] = 1;
  raw_settings.c_cc[VTIME] = 0;
  // The handlers first: a signal between the two finds them ready. The DOS
  // files' own handlers (which remove a save's temporary file) go in before
  // ours, so that ours hands each signal on to them.
  pc::prepare_for_writes();
  install_handlers();
  if (::tcsetattr(0, TCSANOW, &raw_settings) != 0) {
    remove_handlers();
    return false;
  }
  is_raw = 1;
  return true;
}

void leave_raw_mode() {
  put_back();
  remove_handlers();
}

bool locale_is_utf8() {
  const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == 0) continue;
    std::string lower;
    for (const char* c = value; *c; ++c) {
      if (*c != '-') lower += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    }
    return lower.find("utf8") != std::string::npos;
  }
  return false;
}

}  // namespace host

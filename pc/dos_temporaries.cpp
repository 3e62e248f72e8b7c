// The DOS streams' temporary files: names of an unmistakable pattern, the
// removal of stale ones, and the process-wide registry with the exit and
// signal handlers that remove whatever is still registered.
#include "pc/dos_temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <vector>

namespace pc {
namespace {

constexpr int temp_slots = 64;
char temp_names[temp_slots][PATH_MAX];
volatile sig_atomic_t temp_used[temp_slots];

// When this process started (as near as a static's initialisation gets):
// a temporary changed since then may belong to a writer still at work.
const timespec process_start = [] {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}();

bool before_start(const timespec& t) {
  return t.tv_sec < process_start.tv_sec ||
         (t.tv_sec == process_start.tv_sec && t.tv_nsec < process_start.tv_nsec);
}

// The part of the target's name that goes into its temporaries' names, cut
// so that the whole name stays within the host's limit for one name.
constexpr size_t kept_name_bytes = 200;
constexpr const char* marker = ".~rs-";

std::string name_of(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// "." NAME ".~rs-": what every temporary of `target` begins with.
std::string prefix_for(const std::string& target) {
  return "." + name_of(target).substr(0, kept_name_bytes) + marker;
}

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

// The PID in a name "PREFIX PID - XXXXXX", or 0 when the rest of the name
// is not of that form.
pid_t pid_in(const std::string& name, size_t from) {
  const size_t dash = name.find('-', from);
  if (dash == std::string::npos || dash == from || dash - from > 10) return 0;
  if (name.size() != dash + 7) return 0;  // the six characters mkostemp chose
  long long pid = 0;
  for (size_t i = from; i < dash; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
    pid = pid * 10 + (name[i] - '0');
  }
  for (size_t i = dash + 1; i < name.size(); ++i) {
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return 0;
  }
  return pid > 0 && pid <= INT_MAX ? static_cast<pid_t>(pid) : 0;
}

bool process_gone(pid_t pid) { return pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

void prepare_for_writes() {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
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
  signal(SIGXFSZ, SIG_IGN);
}

std::string temporary_directory(const std::string& target) {
  const size_t slash = target.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : target.substr(0, slash);
}

int create_temporary(const std::string& target, std::string& path) {
  std::string pattern =
      temporary_directory(target) + "/" + prefix_for(target) + std::to_string(getpid()) + "-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) path = name.data();
  return fd;
}

void remove_stale_temporaries(const std::string& target) {
  // What a process that ended before this one started left behind is gone
  // after the first look; a second look for the same target could find
  // only the temporaries of writers that were still at work.
  static std::set<std::string> looked;
  if (!looked.insert(target).second) return;
  const std::string dir = temporary_directory(target), prefix = prefix_for(target);
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> stale;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const pid_t pid = pid_in(name, prefix.size());
    if (pid == 0) continue;
    struct stat st;
    const std::string path = dir + "/" + name;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) continue;
    if (!before_start(st.st_mtim) || !process_gone(pid)) continue;
    stale.push_back(path);
  }
  closedir(d);
  for (const std::string& path : stale) unlink(path.c_str());
}

int register_temporary(const std::string& path) {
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

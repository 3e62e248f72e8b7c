// Parsing key scripts: plain characters, named keys and host directives.
#include "host/key_script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "host/bounded_read.h"
#include "host/shown_text.h"
#include "pc/key_codes.h"

namespace host {
namespace {

// Turns a key script's text into a list of steps for keys, pauses and host directives. Loading a
// file opens it without waiting, looks at what kind of file it is, reads it up to a size bound and
// hands the text to the parser. The parser walks the characters and passes what stands between
// angle brackets to the name reader, which tries the table of named keys before the words that
// take an argument. Steps reach the caller's script once the whole text has parsed.
struct NamedKey {
  const char* name;
  ScriptStep::Kind kind;
  int code;
};

// Names here must be in lower case, as parse_name lowers the word before comparing; an entry with
// a capital would not match. "lt" is needed because a plain < opens a name.
constexpr NamedKey named_keys[] = {
    {"enter", ScriptStep::Kind::key, key::enter},
    {"esc", ScriptStep::Kind::key, key::escape},
    {"backspace", ScriptStep::Kind::key, key::backspace},
    {"tab", ScriptStep::Kind::key, key::tab},
    {"lt", ScriptStep::Kind::key, '<'},
    {"up", ScriptStep::Kind::extended_key, scan::up},
    {"down", ScriptStep::Kind::extended_key, scan::down},
    {"left", ScriptStep::Kind::extended_key, scan::left},
    {"right", ScriptStep::Kind::extended_key, scan::right},
    {"home", ScriptStep::Kind::extended_key, scan::home},
    {"end", ScriptStep::Kind::extended_key, scan::end},
    {"pgup", ScriptStep::Kind::extended_key, scan::page_up},
    {"pgdn", ScriptStep::Kind::extended_key, scan::page_down},
    {"ins", ScriptStep::Kind::extended_key, scan::insert},
    {"del", ScriptStep::Kind::extended_key, scan::del},
    {"f1", ScriptStep::Kind::extended_key, scan::f1},
    {"f2", ScriptStep::Kind::extended_key, scan::f2},
    {"f3", ScriptStep::Kind::extended_key, scan::f3},
    {"f4", ScriptStep::Kind::extended_key, scan::f4},
    {"f5", ScriptStep::Kind::extended_key, scan::f5},
    {"f6", ScriptStep::Kind::extended_key, scan::f6},
    {"f7", ScriptStep::Kind::extended_key, scan::f7},
    {"f8", ScriptStep::Kind::extended_key, scan::f8},
    {"f9", ScriptStep::Kind::extended_key, scan::f9},
    {"f10", ScriptStep::Kind::extended_key, scan::f10},
    {"f11", ScriptStep::Kind::extended_key, scan::f11},
    {"f12", ScriptStep::Kind::extended_key, scan::f12},
};

// The longest pause a script may ask for: an hour.
constexpr long max_wait_ms = 3600L * 1000;

// The cast to unsigned char matters: tolower is undefined for the negative values a signed char
// has above 127.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A whole decimal number from lo to hi, nothing else.
bool parse_number(const std::string& text, long lo, long hi, long& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  // from_chars skips no blanks and takes no plus sign, and a number too large for long comes back
  // as an error in ec. Testing ptr against end refuses trailing text, as in "12x".
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && value >= lo && value <= hi;
}

// One name between < and >.
bool parse_name(const std::string& inside, ScriptStep& step, std::string& error) {
  const std::string whole = shown_text("<" + inside + ">");
  const size_t blank = inside.find(' ');
  // Without a blank, the npos count makes the whole of `inside` the word.
  const std::string word = lower(inside.substr(0, blank));
  std::string argument;
  if (blank != std::string::npos) {
    const size_t first = inside.find_first_not_of(' ', blank);
    if (first != std::string::npos) argument = inside.substr(first);
    while (!argument.empty() && argument.back() == ' ') argument.pop_back();
  }
  // A named key takes no argument, so <enter 2> skips the table and ends as an unknown name.
  if (blank == std::string::npos) {
    for (const NamedKey& k : named_keys) {
      if (word == k.name) {
        step.kind = k.kind;
        step.code = k.code;
        return true;
      }
    }
  }
  long n = 0;
  if (word == "code" || word == "ext") {
    if (!parse_number(argument, 1, 255, n)) {
      error = "key script: " + whole + ": the code must be a number from 1 to 255";
      return false;
    }
    step.kind = word == "code" ? ScriptStep::Kind::key : ScriptStep::Kind::extended_key;
    step.code = static_cast<int>(n);
    return true;
  }
  if (word == "wait") {
    if (!parse_number(argument, 0, max_wait_ms, n)) {
      error = "key script: " + whole + ": the wait must be a number of milliseconds from 0 to " +
              std::to_string(max_wait_ms);
      return false;
    }
    step.kind = ScriptStep::Kind::wait;
    step.wait_ms = static_cast<int>(n);
    return true;
  }
  if (word == "shot") {
    if (argument.empty()) {
      error = "key script: " + whole + ": the shot needs a file name";
      return false;
    }
    step.kind = ScriptStep::Kind::shot;
    // The argument keeps its letter case and inner blanks, as a file name needs; just the blanks
    // around it are gone.
    step.file = argument;
    return true;
  }
  if (word == "disk") {
    const std::string drive = lower(argument);
    if (drive != "a" && drive != "b") {
      error = "key script: " + whole + ": the disk change names floppy drive A or B";
      return false;
    }
    step.kind = ScriptStep::Kind::disk;
    step.code = drive == "a" ? 0 : 1;
    return true;
  }
  if (word == "capture") {
    const std::string what = lower(argument);
    if (what != "start" && what != "stop") {
      error = "key script: " + whole + ": a capture starts or stops: <capture start> or <capture stop>";
      return false;
    }
    step.kind = ScriptStep::Kind::capture;
    step.code = what == "start" ? 1 : 0;
    return true;
  }
  error = "key script: unknown name " + whole;
  return false;
}

}  // namespace

bool parse_key_script(const std::string& text, KeyScript& script, std::string& error) {
  std::string clean;
  // Line breaks go before any name is looked for, so <en and ter> on two lines still read as
  // <enter>.
  clean.reserve(text.size());
  for (char c : text)
    if (c != '\n' && c != '\r') clean += c;

  // Steps gather in a list of their own, so that an error halfway leaves the caller's script
  // untouched.
  KeyScript steps;
  for (size_t i = 0; i < clean.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(clean[i]);
    ScriptStep step;
    if (c == '<') {
      // The first > ends the name, so a shot's file name cannot hold one.
      const size_t close = clean.find('>', i + 1);
      if (close == std::string::npos) {
        error = "key script: '<' without a closing '>': " + shown_text(clean.substr(i, 20));
        return false;
      }
      if (!parse_name(clean.substr(i + 1, close - i - 1), step, error)) return false;
      // The loop's own ++i then moves past the closing >.
      i = close;
    } else if (c == 0) {
      error = "key script: a NUL character cannot be typed (use <code N> for codes 1 to 255)";
      return false;
    } else {
      step.kind = ScriptStep::Kind::key;
      // A > outside a name lands here as a plain key. Since c is unsigned, a byte such as 0xE9
      // gives code 233 and not a negative one.
      step.code = c;
    }
    steps.push_back(std::move(step));
  }
  script.insert(script.end(), steps.begin(), steps.end());
  return true;
}

bool load_key_script(const std::string& path, KeyScript& script, std::string& error) {
  // Read with a bound: a pipe (a shell's <(...)) is read to its end, but a
  // device that never ends (/dev/zero) or a huge file is refused. The open
  // does not wait: a named pipe that nothing writes is refused at once
  // instead of blocking until a writer comes.
  const auto cannot_read = [&](const std::string& why) {
    error = "cannot read the key script " + shown_text(path, 4096) + ": " + why;
    return false;
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return cannot_read(std::strerror(errno));
  // Closes the descriptor on every return below, the early ones included.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return cannot_read(std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return cannot_read(std::strerror(EISDIR));
  std::string text;
  if (S_ISFIFO(st.st_mode)) {
    // A pipe with neither a writer nor anything written ends at once.
    char first[4096];
    ssize_t n;
    do {
      n = ::read(fd, first, sizeof first);
    } while (n < 0 && errno == EINTR);
    if (n == 0) return cannot_read("it is a named pipe that nothing writes");
    // EAGAIN means that a writer has the pipe open but has sent nothing yet; that is no failure,
    // and the blocking reads below wait for it.
    if (n < 0 && errno != EAGAIN) return cannot_read(std::strerror(errno));
    // Bytes read from a pipe cannot be read again, so this first piece starts the text.
    if (n > 0) text.assign(first, static_cast<size_t>(n));
  }
  // From here on the reads wait for the writer, as on any pipe.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return cannot_read(std::strerror(errno));
  // The first piece counts towards the limit. It holds at most 4096 bytes, so the subtraction
  // cannot wrap.
  const int failure = read_to_end(fd, max_script_bytes - text.size(), text);
  if (failure == EFBIG) {
    error = "the key script " + shown_text(path, 4096) + " is too large (more than " +
            std::to_string(max_script_bytes) + " bytes)";
    return false;
  }
  if (failure != 0) return cannot_read(std::strerror(failure));
  if (!parse_key_script(text, script, error)) {
    // The parser knows nothing of files, so the path is put before its message here.
    error = shown_text(path, 4096) + ": " + error;
    return false;
  }
  return true;
}

}  // namespace host

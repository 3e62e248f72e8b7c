// The interpreter's own settings and small commands: ECHO, SET, PATH, VER,
// CLS, PAUSE, REM and EXIT.
#include <cstdio>

#include "pc/command_texts.h"
#include "pc/commands.h"
#include "pc/dos_case.h"
#include "pc/dos_env.h"
#include "pc/dos_regs.h"
#include "pc/machine.h"

namespace pc {
namespace {

// The room DOS gives the environment at most.
constexpr size_t max_environment_bytes = 32768;

CommandState& state() { return machine().dos.command; }

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Only the ends are cut; blanks inside the text stay. Text of nothing but blanks lets the first
// loop run to the end, so the result is empty.
std::string trimmed(const std::string& text) {
  size_t start = 0, end = text.size();
  while (start < end && is_blank(text[start])) ++start;
  while (end > start && is_blank(text[end - 1])) --end;
  return text.substr(start, end - start);
}

// Sets NAME=value, within the environment's room; false when it is full.
bool set_variable(const std::string& name, const std::string& value) {
  Dos& dos = machine().dos;
  const char* old = dos_getenv(name.c_str());
  // An entry's room is its name and value plus two bytes, for "=" and the closing zero:
  // PATH=C:\DOS takes 4 + 2 + 6 = 12.
  const size_t old_bytes = old ? name.size() + 2 + std::string(old).size() : 0;
  const size_t new_bytes = value.empty() ? 0 : name.size() + 2 + value.size();
  // Only growth is checked, so a shorter value goes through even in a full environment. The old
  // entry's bytes count as freed: with 32760 bytes in use, replacing a 12-byte entry by one of 20
  // just fits (32768), by one of 21 fails.
  if (new_bytes > old_bytes && dos.environment.size() - old_bytes + new_bytes > max_environment_bytes)
    return false;
  const std::string entry = name + "=" + value;
  return dos_putenv(entry.c_str()) == 0;
}

}  // namespace

int echo_command(const Command& c, Output& out) {
  const std::string word = dos_upper(trimmed(c.tail));
  // Tested before ON and OFF, so the tail ".ON" writes "ON" and leaves the setting alone.
  if (!c.tail.empty() && c.tail[0] == '.') {
    out.line(c.tail.substr(1));  // "ECHO." writes an empty line
  } else if (word.empty()) {
    out.line(state().echo ? text::echo_on : text::echo_off);
  } else if (word == "ON" || word == "OFF") {
    state().echo = word == "ON";
  } else {
    // The tail as typed, with its case and blanks; the trimmed upper-case word serves only the
    // comparisons.
    out.line(c.tail);
  }
  return status_done;
}

int set_command(const Command& c, Output& out) {
  const std::string setting = trimmed(c.tail);
  if (setting.empty()) {
    for (const std::string& entry : machine().dos.environment.entries()) out.line(entry);
    return status_done;
  }
  // The first "=" divides name from value, so X=A=B sets X to "A=B". Blanks next to it stay part
  // of the name or value.
  const size_t equals = setting.find('=');
  if (equals == std::string::npos || equals == 0) {
    out.line(text::syntax_error);
    return status_failed;
  }
  if (!set_variable(dos_upper(setting.substr(0, equals)), setting.substr(equals + 1))) {
    out.line(text::out_of_environment);
    return status_failed;
  }
  return status_done;
}

int path_command(const Command& c, Output& out) {
  const std::string path = trimmed(c.tail);
  if (path.empty()) {
    const char* now = dos_getenv("PATH");
    out.line(now ? std::string("PATH=") + now : std::string(text::no_path));
    return status_done;
  }
  // "PATH ;" clears it.
  if (!set_variable("PATH", path == ";" ? std::string() : dos_upper(path))) {
    out.line(text::out_of_environment);
    return status_failed;
  }
  return status_done;
}

int ver_command(const Command&, Output& out) {
  out.line("");
  out.line(text::version);
  return status_done;
}

int cls_command(const Command&, Output&) {
  // Setting the text mode again clears the screen and homes the cursor.
  REGS regs{};
  regs.h.ah = 0x00;
  // The current mode is set again, so clearing the screen doesn't change the mode.
  regs.h.al = machine().video_bios.mode;
  int86(0x10, &regs, &regs);
  // command_prompt reads this after the line has run and leaves out its empty line.
  state().screen_cleared = true;
  return status_done;
}

int pause_command(const Command&, Output&) {
  std::fputs(text::press_any_key, stdout);
  // Ctrl-C leaves here by an exception, so the line end below is then not written.
  wait_for_any_key();
  std::fputs("\n", stdout);
  return status_done;
}

int rem_command(const Command&, Output&) { return status_done; }

int exit_command(const Command&, Output&) {
  // Only a request: command_prompt looks at it once run_line has returned.
  state().exit_requested = true;
  return status_done;
}

}  // namespace pc

// DIR and VOL: the volume lines, the listing of a directory in DOS's
// columns (or five names to a line with /W, a screen at a time with /P),
// and the totals with the disk's free bytes.
#include <sys/stat.h>

#include <ctime>
#include <functional>

#include "pc/command_texts.h"
#include "pc/commands.h"
#include "pc/dos_case.h"
#include "pc/dos_directory.h"
#include "pc/dos_names.h"

namespace pc {
namespace {

// DIR /P stops after this many lines, so that a screen shows them and the
// pause below them.
constexpr int lines_per_page = 23;
// DIR /W: five names to a line, in columns this wide.
constexpr int wide_columns = 5;
constexpr size_t wide_column_chars = 16;
// The oldest date a FAT directory entry holds.
constexpr int first_dos_year = 1980;

void volume_lines(char drive, const std::function<void(const std::string&)>& emit) {
  const DiskVolume v = drives().volume(drive);
  char line[96];
  if (v.label.empty())
    std::snprintf(line, sizeof line, text::volume_unlabelled_format, drive);
  else
    std::snprintf(line, sizeof line, text::volume_label_format, drive, v.label.c_str());
  emit(line);
  if (v.has_serial) {
    std::snprintf(line, sizeof line, text::volume_serial_format, static_cast<unsigned>(v.serial >> 16),
                  static_cast<unsigned>(v.serial & 0xFFFF));
    emit(line);
  }
}

// "04-09-91   5:00a": the date and the time in twelve hours, as DIR shows
// an entry's last change.
std::string date_and_time(time_t when) {
  struct tm t {};
  localtime_r(&when, &t);
  if (t.tm_year + 1900 < first_dos_year) {
    t = tm{};
    t.tm_year = first_dos_year - 1900;
    t.tm_mday = 1;
  }
  const int hour = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%02d  %2d:%02d%c", t.tm_mon + 1, t.tm_mday, t.tm_year % 100,
                hour, t.tm_min, t.tm_hour < 12 ? 'a' : 'p');
  return text;
}

std::string entry_line(const DosEntry& e) {
  const std::string name(e.fields.begin(), e.fields.begin() + 8);
  const std::string extension(e.fields.begin() + 8, e.fields.end());
  char line[96];
  if (e.is_directory)
    std::snprintf(line, sizeof line, "%s %s <DIR>     %s", name.c_str(), extension.c_str(),
                  date_and_time(e.modified).c_str());
  else
    std::snprintf(line, sizeof line, "%s %s %9llu %s", name.c_str(), extension.c_str(),
                  static_cast<unsigned long long>(e.size), date_and_time(e.modified).c_str());
  return line;
}

// "." and "..", which every directory but a root has.
DosEntry dot_entry(const std::string& name, const std::string& host_path) {
  DosEntry e;
  e.name = name;
  e.fields.fill(' ');
  for (size_t i = 0; i < name.size(); ++i) e.fields[i] = name[i];
  e.is_directory = true;
  struct stat st;
  if (stat(host_path.c_str(), &st) == 0) e.modified = st.st_mtime;
  return e;
}

struct Listing {
  bool found = false;  // the directory is there
  DosLocation directory;
  std::string typed_directory;  // as typed, for one that is not there
  std::vector<DosEntry> entries;
};

// What DIR lists for `spec`: a directory's entries, or those a pattern
// matches in its directory ("DIR NAME" means NAME.*).
Listing list_for(const std::string& spec) {
  Listing listing;
  DosPattern p{spec, "*.*"};
  DosLocation named;
  const bool is_directory = !has_wildcards(spec) && drives().resolve(spec.c_str(), named) == 0 &&
                            named.exists && named.is_directory;
  if (!is_directory) {
    p = split_pattern(spec);
    if (p.pattern.find('.') == std::string::npos) p.pattern += ".*";
  }
  DosNameFields pattern;
  const bool pattern_ok = dos_pattern_fields(p.pattern, pattern);
  DosLocation& dir = listing.directory;
  listing.found = drives().resolve(p.directory.c_str(), dir) == 0 && dir.exists && dir.is_directory;
  if (!listing.found) {
    // The directory as typed, with its drive.
    std::string typed = p.directory;
    if (typed.size() >= 2 && typed[1] == ':') typed.erase(0, 2);
    if (typed.size() > 1 && (typed.back() == '\\' || typed.back() == '/')) typed.pop_back();
    listing.typed_directory = dos_upper(std::string(1, drive_of(spec)) + ":" + typed);
    return listing;
  }
  if (!pattern_ok) return listing;
  std::vector<DosEntry> all;
  if (!dir.components.empty()) {
    all.push_back(dot_entry(".", dir.host_path));
    all.push_back(dot_entry("..", dir.host_path + "/.."));
  }
  if (!dir.host_path.empty())
    for (DosEntry& e : dos_directory_entries(drives().root(dir.drive), dir.host_path))
      all.push_back(std::move(e));
  for (DosEntry& e : all)
    if (dos_fields_match(pattern, e.fields)) listing.entries.push_back(std::move(e));
  return listing;
}

}  // namespace

int dir_command(const Command& c, Output& out) {
  bool wide = false, pause = false;
  std::string spec;
  bool have_spec = false;
  for (const std::string& a : c.args) {
    const std::string s = dos_upper(a);
    if (s == "/W") {
      wide = true;
    } else if (s == "/P") {
      pause = true;
    } else if (s[0] == '/') {
      out.line(formatted(text::invalid_switch_format, s));
      return status_failed;
    } else if (have_spec) {
      out.line(formatted(text::too_many_format, s));
      return status_failed;
    } else {
      spec = a;
      have_spec = true;
    }
  }
  const char drive = drive_of(spec);
  if (!drives().exists(drive) || !drives().ready(drive)) {
    out.line(missing_drive_message(drive));
    return status_failed;
  }

  // A screen at a time: a pause after each page of lines shown.
  int lines = 0;
  auto emit = [&](const std::string& line) {
    out.line(line);
    if (!pause || !out.is_screen() || ++lines < lines_per_page) return;
    lines = 0;
    std::fputs(text::press_any_key, stdout);
    wait_for_any_key();
    std::fputs("\n", stdout);
  };

  const Listing listing = list_for(spec);
  volume_lines(drive, emit);
  emit(formatted(text::directory_of_format,
                 listing.found ? dos_path_text(listing.directory) : listing.typed_directory));
  emit("");
  if (listing.entries.empty()) {
    emit(text::file_not_found);
    return status_failed;
  }

  unsigned long long bytes = 0;
  std::string row;
  int in_row = 0;
  for (const DosEntry& e : listing.entries) {
    bytes += e.size;
    if (!wide) {
      emit(entry_line(e));
      continue;
    }
    std::string name = e.is_directory ? "[" + e.name + "]" : e.name;
    if (in_row > 0) row += std::string(wide_column_chars - row.size() % wide_column_chars, ' ');
    row += name;
    if (++in_row == wide_columns) {
      emit(row);
      row.clear();
      in_row = 0;
    }
  }
  if (in_row > 0) emit(row);
  char line[96];
  std::snprintf(line, sizeof line, text::files_total_format, static_cast<int>(listing.entries.size()), bytes);
  emit(line);
  uint64_t free_bytes = 0;
  if (drives().free_space(drive, free_bytes)) {
    std::snprintf(line, sizeof line, text::bytes_free_format, static_cast<unsigned long long>(free_bytes));
    emit(line);
  }
  return status_done;
}

int vol_command(const Command& c, Output& out) {
  if (c.args.size() > 1) {
    out.line(formatted(text::too_many_format, dos_upper(c.args[1])));
    return status_failed;
  }
  const std::string spec = c.args.empty() ? std::string() : c.args[0];
  const char drive = drive_of(spec);
  if (!spec.empty() && (spec.size() != 2 || spec[1] != ':')) {
    out.line(formatted(text::invalid_parameter_format, dos_upper(spec)));
    return status_failed;
  }
  if (!drives().exists(drive) || !drives().ready(drive)) {
    out.line(missing_drive_message(drive));
    return status_failed;
  }
  out.line("");
  volume_lines(drive, [&](const std::string& line) { out.line(line); });
  return status_done;
}

}  // namespace pc

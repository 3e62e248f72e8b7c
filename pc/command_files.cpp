// DEL (ERASE), REN (RENAME) and TYPE: files named one at a time or by a
// wildcard pattern.
#include <cerrno>
#include <cstdio>

#include "pc/command_texts.h"
#include "pc/commands.h"
#include "pc/dos_case.h"
#include "pc/dos_directory.h"
#include "pc/dos_file_handle.h"
#include "pc/dos_files.h"
#include "pc/dos_names.h"

namespace pc {
namespace {

constexpr size_t type_chunk_bytes = 16384;

// Refuses switches, which these commands do not take.
bool refuse_switches(const Command& c, Output& out) {
  for (const std::string& a : c.args) {
    if (a[0] != '/') continue;
    out.line(formatted(text::invalid_switch_format, dos_upper(a)));
    return true;
  }
  return false;
}

// The files that `spec` names in its directory: a pattern's matches, a
// directory's files ("DEL DIR" is "DEL DIR\*.*"). False, with the
// message shown, when the directory is not there.
struct Matches {
  DosPattern where;  // the directory as typed, the pattern
  DosLocation directory;
  DosNameFields pattern{};
  std::vector<DosEntry> files;
};

bool find_files(const std::string& spec, Matches& m, Output& out) {
  const char drive = drive_of(spec);
  if (!drives().exists(drive) || !drives().ready(drive)) {
    out.line(missing_drive_message(drive));
    return false;
  }
  DosLocation named;
  if (!has_wildcards(spec) && drives().resolve(spec.c_str(), named) == 0 && named.exists &&
      named.is_directory) {
    const char last = spec.empty() ? ':' : spec.back();
    m.where = {last == '\\' || last == '/' || last == ':' ? spec : spec + "\\", "*.*"};
  } else {
    m.where = split_pattern(spec);
  }
  if (!dos_pattern_fields(m.where.pattern, m.pattern) ||
      drives().resolve(m.where.directory.c_str(), m.directory) != 0 || !m.directory.exists ||
      !m.directory.is_directory) {
    out.line(text::file_not_found);
    return false;
  }
  if (m.directory.host_path.empty()) return true;
  for (DosEntry& e : dos_directory_entries(drives().root(m.directory.drive), m.directory.host_path))
    if (!e.is_directory && dos_fields_match(m.pattern, e.fields)) m.files.push_back(std::move(e));
  return true;
}

bool every_name(const DosNameFields& pattern) {
  for (char c : pattern)
    if (c != '?') return false;
  return true;
}

}  // namespace

int del_command(const Command& c, Output& out) {
  if (refuse_switches(c, out)) return status_failed;
  if (c.args.empty()) {
    out.line(text::parameter_missing);
    return status_failed;
  }
  if (c.args.size() > 1) {
    out.line(formatted(text::too_many_format, dos_upper(c.args[1])));
    return status_failed;
  }
  Matches m;
  if (!find_files(c.args[0], m, out)) return status_failed;
  if (every_name(m.pattern)) {
    std::fputs(text::delete_all_warning, stdout);
    std::fputs("\n", stdout);
    if (!ask_yes_no(text::are_you_sure, true)) return status_done;
  }
  if (m.files.empty()) {
    out.line(text::file_not_found);
    return status_failed;
  }
  if (m.directory.write_protected) {
    out.line(write_protect_message(m.directory.drive));
    return status_failed;
  }
  int status = status_done;
  for (const DosEntry& e : m.files) {
    if (dos_remove((m.where.directory + e.name).c_str()) == 0) continue;
    out.line(text::access_denied);
    status = status_failed;
  }
  return status;
}

int ren_command(const Command& c, Output& out) {
  if (refuse_switches(c, out)) return status_failed;
  if (c.args.size() < 2) {
    out.line(text::parameter_missing);
    return status_failed;
  }
  if (c.args.size() > 2) {
    out.line(formatted(text::too_many_format, dos_upper(c.args[2])));
    return status_failed;
  }
  const std::string& new_name = c.args[1];
  // The new name is a name in the same directory, nothing more.
  DosNameFields new_pattern;
  if (new_name.find_first_of(":\\/") != std::string::npos || !dos_pattern_fields(new_name, new_pattern)) {
    out.line(formatted(text::invalid_parameter_format, dos_upper(new_name)));
    return status_failed;
  }
  Matches m;
  if (!find_files(c.args[0], m, out)) return status_failed;
  if (m.files.empty()) {
    out.line(text::duplicate_or_missing);
    return status_failed;
  }
  if (m.directory.write_protected) {
    out.line(write_protect_message(m.directory.drive));
    return status_failed;
  }
  int status = status_done;
  for (const DosEntry& e : m.files) {
    const std::string name = dos_name_text(dos_apply_pattern(new_pattern, e.fields));
    DosNameFields checked;
    DosLocation there;
    const bool usable = dos_name_fields(name, checked) &&
                        drives().resolve((m.where.directory + name).c_str(), there) == 0 && !there.exists;
    if (usable && std::rename((m.directory.host_path + "/" + e.host_name).c_str(),
                              (m.directory.host_path + "/" + name).c_str()) == 0)
      continue;
    out.line(text::duplicate_or_missing);
    status = status_failed;
  }
  return status;
}

int type_command(const Command& c, Output& out) {
  if (refuse_switches(c, out)) return status_failed;
  if (c.args.empty()) {
    out.line(text::parameter_missing);
    return status_failed;
  }
  if (c.args.size() > 1) {
    out.line(formatted(text::too_many_format, dos_upper(c.args[1])));
    return status_failed;
  }
  const std::string& name = c.args[0];
  const char drive = drive_of(name);
  if (!drives().exists(drive) || !drives().ready(drive)) {
    out.line(missing_drive_message(drive));
    return status_failed;
  }
  DosLocation where;
  if (!has_wildcards(name) && drives().resolve(name.c_str(), where) == 0 && where.is_directory) {
    out.line(text::access_denied);
    return status_failed;
  }
  // Text mode: the file's lines as lines, up to an end-of-file byte.
  // The file stays open only while it is shown: Ctrl-C in a screenful
  // that waits, or in CON's typing, closes it as well.
  DosFile file(has_wildcards(name) ? nullptr : dos_fopen(name.c_str(), "rt"));
  if (!file) {
    out.line(formatted(text::file_not_found_format, dos_upper(name)));
    return status_failed;
  }
  std::vector<char> chunk(type_chunk_bytes);
  size_t n = 0;
  while ((n = std::fread(chunk.data(), 1, chunk.size(), file.get())) > 0) out.bytes(chunk.data(), n);
  return status_done;
}

}  // namespace pc

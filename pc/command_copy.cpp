// COPY: one file, or every file a wildcard pattern or a directory names,
// into a directory (under their own names or names made from a pattern) or
// one after another into one file.
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "pc/command_texts.h"
#include "pc/commands.h"
#include "pc/dos_case.h"
#include "pc/dos_devices.h"
#include "pc/dos_directory.h"
#include "pc/dos_file_handle.h"
#include "pc/dos_files.h"
#include "pc/dos_names.h"
#include "pc/machine.h"

namespace pc {
namespace {

// How much of a file COPY moves at a time.
constexpr size_t copy_chunk_bytes = 32768;

// What the host calls the file at `location`, links followed; empty when
// it does not exist.
std::string real_path(const DosLocation& location) {
  char resolved[PATH_MAX];
  if (!location.exists || !realpath(location.host_path.c_str(), resolved)) return {};
  return resolved;
}

bool is_denied(int error) { return error == EACCES || error == EPERM || error == EROFS; }

bool is_full(int error) { return error == ENOSPC || error == EFBIG || error == EDQUOT; }

// A destination that cannot be made.
std::string creation_message(int error) {
  if (is_full(error)) return text::disk_full;
  return is_denied(error) ? text::access_denied : text::creation_error;
}

// A destination that stops taking bytes: to DOS a short write is a full
// disk, whatever the host's reason.
std::string writing_message(int error) { return is_denied(error) ? text::access_denied : text::disk_full; }

// A source that could not be read whole, or did not hold the bytes it had
// when it was opened (it changed while it was copied).
constexpr int source_fault = -1;

// A device has no size: COPY reads it to its end (CON: until Ctrl-Z).
constexpr long to_the_end = -1;

// Copies the `size` bytes of `from` into `to`: 0 when they all arrived,
// source_fault, or the errno of the write that failed.
int copy_bytes(FILE* from, FILE* to, long size) {
  std::vector<char> chunk(copy_chunk_bytes);
  for (long left = size == to_the_end ? LONG_MAX : size; left > 0;) {
    const size_t want = left < static_cast<long>(chunk.size()) ? static_cast<size_t>(left) : chunk.size();
    const size_t n = std::fread(chunk.data(), 1, want, from);
    if (n > 0 && std::fwrite(chunk.data(), 1, n, to) != n) return errno ? errno : EIO;
    if (n < want) return size == to_the_end && !std::ferror(from) ? 0 : source_fault;
    left -= static_cast<long>(n);
  }
  char more;
  return std::fread(&more, 1, 1, from) == 0 && !std::ferror(from) ? 0 : source_fault;
}

// Only a plain file is copied: a directory, a named pipe or a device among
// the disk's names is no file to DOS (and a pipe would never end).
bool is_plain_file(const DosLocation& where) {
  struct stat st;
  return where.exists && !where.is_directory && !where.components.empty() &&
         stat(where.host_path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether `name` ends where a file name would be added: "C:", "SUB\".
bool ends_as_directory(const std::string& name) {
  return name.empty() || name.back() == '\\' || name.back() == '/' || name.back() == ':';
}

// Resolves where a copy of a file named `file_name` goes when `target_name`
// is its destination: a directory gets the file under its own name. Empty
// message when the destination can be written.
std::string resolve_target(std::string& target_name, const std::string& file_name, DosLocation& target) {
  if (!drives().ready(drive_of(target_name))) return missing_drive_message(drive_of(target_name));
  int error = drives().resolve(target_name.c_str(), target);
  if (error == 0 && target.exists && target.is_directory) {
    if (!ends_as_directory(target_name)) target_name += '\\';
    target_name += file_name;
    error = drives().resolve(target_name.c_str(), target);
  }
  if (error != 0) return creation_message(error);
  if (target.write_protected) return write_protect_message(target.drive);
  return {};
}

// Copies the sources, one after another, into `target_name`; an empty
// message when they all arrived. The copy takes the destination's place
// only when it closes whole and holds what the sources held.
std::string copy_into(const std::vector<std::string>& source_names, const std::string& target_name) {
  std::vector<DosFile> sources;
  std::vector<long> sizes;
  sources.reserve(source_names.size());
  for (const std::string& name : source_names) {
    sources.emplace_back(dos_fopen(name.c_str(), "rb"));
    if (!sources.back()) return formatted(text::file_not_found_format, dos_upper(name));
    // What the copy must hold: the source as it is now.
    sizes.push_back(dos_device_of(name) != DosDevice::none ? to_the_end
                                                           : dos_filelength(sources.back().get()));
  }
  // No printer or serial line is connected: DOS's critical error, answered
  // with Fail.
  if (dos_device_of(target_name) == DosDevice::unattached)
    return formatted(text::write_fault_device_format, dos_device_name(target_name));
  DosFile to(dos_fopen(target_name.c_str(), "wb"));
  if (!to) return creation_message(errno);
  errno = 0;
  for (size_t i = 0; i < sources.size(); ++i) {
    const int error = sizes[i] < 0 && sizes[i] != to_the_end
                          ? source_fault
                          : copy_bytes(sources[i].get(), to.get(), sizes[i]);
    sources[i].close();
    if (error == 0) continue;
    machine().dos.files.abandon(to.get());
    if (error != source_fault) return writing_message(error);
    char message[64];
    std::snprintf(message, sizeof message, text::read_fault_format, drive_of(source_names[i]));
    return message;
  }
  errno = 0;
  if (to.close() != 0) return writing_message(errno);
  return {};
}

// COPY SOURCE [DESTINATION] for one file.
int copy_one(const std::string& source_name, std::string target_name, Output& out) {
  auto failed = [&](const std::string& message) {
    out.line(message);
    out.line(formatted(text::copied_format, 0));
    return status_failed;
  };
  DosLocation source;
  if (drives().resolve(source_name.c_str(), source) != 0 || !is_plain_file(source))
    return failed(formatted(text::file_not_found_format, dos_upper(source_name)));
  DosLocation target;
  std::string message = resolve_target(target_name, source.components.back(), target);
  if (!message.empty()) return failed(message);
  if (target.exists && real_path(target) == real_path(source)) return failed(text::onto_itself);
  message = copy_into({source_name}, target_name);
  if (!message.empty()) return failed(message);
  out.line(formatted(text::copied_format, 1));
  return status_done;
}

// COPY from a device or onto one: CON's typed lines until Ctrl-Z, or NUL's
// nothing, into a file; a file onto the screen or into nowhere.
int copy_device(const std::string& source_name, std::string target_name, Output& out) {
  auto failed = [&](const std::string& message) {
    out.line(message);
    out.line(formatted(text::copied_format, 0));
    return status_failed;
  };
  const DosDevice from = dos_device_of(source_name);
  if (from == DosDevice::unattached)
    return failed(formatted(text::file_not_found_format, dos_upper(source_name)));
  if (from != DosDevice::none && target_name.empty()) return failed(text::onto_itself);
  std::string message;
  if (from == DosDevice::none) {
    DosLocation source;
    if (drives().resolve(source_name.c_str(), source) != 0 || !is_plain_file(source))
      return failed(formatted(text::file_not_found_format, dos_upper(source_name)));
  } else if (dos_device_of(target_name) == DosDevice::none) {
    DosLocation target;
    message = resolve_target(target_name, dos_device_name(source_name), target);
    if (!message.empty()) return failed(message);
  }
  message = copy_into({source_name}, target_name);
  if (!message.empty()) return failed(message);
  out.line(formatted(text::copied_format, 1));
  return status_done;
}

// The files a pattern (or a directory, as all its files) names, as DOS
// names with the directory as typed before them.
struct Sources {
  std::string typed_directory;  // "A:\SAMPLE\", upper case
  std::vector<DosEntry> files;
};

bool find_sources(const std::string& source_name, bool whole_directory, Sources& sources) {
  DosPattern p = split_pattern(source_name);
  if (whole_directory) p = {ends_as_directory(source_name) ? source_name : source_name + "\\", "*.*"};
  DosNameFields pattern;
  if (!dos_pattern_fields(p.pattern, pattern)) return false;
  DosLocation directory;
  if (drives().resolve(p.directory.c_str(), directory) != 0 || !directory.exists || !directory.is_directory)
    return false;
  sources.typed_directory = dos_upper(p.directory);
  if (directory.host_path.empty()) return true;  // a disk without files
  for (DosEntry& e : dos_directory_entries(drives().root(directory.drive), directory.host_path))
    if (!e.is_directory && dos_fields_match(pattern, e.fields)) sources.files.push_back(std::move(e));
  return true;
}

// COPY for every file of a pattern or a directory.
int copy_many(const std::string& source_name, bool whole_directory, const std::string& target_name,
              Output& out) {
  auto failed = [&](const std::string& message, int copied) {
    out.line(message);
    out.line(formatted(text::copied_format, copied));
    return status_failed;
  };
  Sources sources;
  if (!find_sources(source_name, whole_directory, sources) || sources.files.empty())
    return failed(formatted(text::file_not_found_format, dos_upper(source_name)), 0);

  // A destination with a pattern makes each file's name from it; an
  // existing directory takes each file under its own name; any other name
  // is one file that receives them all, one after another.
  const DosPattern to = split_pattern(target_name);
  DosNameFields new_names;
  const bool renaming = has_wildcards(to.pattern);
  if (renaming && !dos_pattern_fields(to.pattern, new_names)) return failed(text::creation_error, 0);
  DosLocation target;
  if (!drives().ready(drive_of(target_name))) return failed(missing_drive_message(drive_of(target_name)), 0);
  // A device takes the files one after another, as one file does.
  if (!renaming && dos_device_of(target_name) == DosDevice::none) {
    if (const int error = drives().resolve(target_name.c_str(), target))
      return failed(creation_message(error), 0);
  }
  const bool into_directory = !renaming && target.exists && target.is_directory;

  if (!renaming && !into_directory) {
    // Combining: the destination among the sources is left out, as its
    // old contents would otherwise go into the new ones.
    std::vector<std::string> names;
    const std::string destination = real_path(target);
    for (const DosEntry& e : sources.files) {
      const std::string name = sources.typed_directory + e.name;
      DosLocation where;
      if (drives().resolve(name.c_str(), where) == 0 && !destination.empty() &&
          real_path(where) == destination)
        continue;
      out.line(name);
      names.push_back(name);
    }
    if (target.write_protected) return failed(write_protect_message(target.drive), 0);
    if (names.empty()) return failed(text::onto_itself, 0);
    const std::string message = copy_into(names, target_name);
    if (!message.empty()) return failed(message, 0);
    out.line(formatted(text::copied_format, 1));
    return status_done;
  }

  int copied = 0;
  bool all = true;
  for (const DosEntry& e : sources.files) {
    const std::string name = sources.typed_directory + e.name;
    out.line(name);
    std::string destination =
        renaming ? to.directory + dos_name_text(dos_apply_pattern(new_names, e.fields)) : target_name;
    DosLocation source, where;
    std::string message;
    if (drives().resolve(name.c_str(), source) != 0 || !is_plain_file(source)) {
      message = formatted(text::file_not_found_format, name);
    } else {
      message = resolve_target(destination, e.host_name, where);
      if (message.empty() && where.exists && real_path(where) == real_path(source))
        message = text::onto_itself;
      if (message.empty()) message = copy_into({name}, destination);
    }
    if (message.empty()) {
      ++copied;
      continue;
    }
    all = false;
    out.line(message);
    // A full disk takes no more files.
    if (message == text::disk_full) break;
  }
  out.line(formatted(text::copied_format, copied));
  return all ? status_done : status_failed;
}

}  // namespace

int copy_command(const Command& c, Output& out) {
  std::vector<std::string> names;
  for (const std::string& a : c.args) {
    if (a[0] == '/') {
      const std::string s = dos_upper(a);
      // Text, binary and verify change nothing for a binary copy.
      if (s != "/A" && s != "/B" && s != "/V") {
        out.line(formatted(text::invalid_switch_format, s));
        return status_failed;
      }
      continue;
    }
    names.push_back(a);
  }
  if (names.empty()) {
    out.line(text::parameter_missing);
    return status_failed;
  }
  if (names.size() > 2) {
    out.line(formatted(text::too_many_format, dos_upper(names[2])));
    return status_failed;
  }
  const std::string& source_name = names[0];
  const std::string target_name = names.size() > 1 ? names[1] : std::string();
  if (!drives().ready(drive_of(source_name))) {
    out.line(missing_drive_message(drive_of(source_name)));
    out.line(formatted(text::copied_format, 0));
    return status_failed;
  }
  DosLocation source;
  const bool directory = drives().resolve(source_name.c_str(), source) == 0 && source.exists &&
                         source.is_directory && !has_wildcards(source_name);
  if (directory || has_wildcards(split_pattern(source_name).pattern))
    return copy_many(source_name, directory, target_name, out);
  if (dos_device_of(source_name) != DosDevice::none || dos_device_of(target_name) != DosDevice::none)
    return copy_device(source_name, target_name, out);
  return copy_one(source_name, target_name, out);
}

}  // namespace pc

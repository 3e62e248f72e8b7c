// CD (CHDIR), MD (MKDIR) and RD (RMDIR).
#include <cerrno>

#include "pc/command_texts.h"
#include "pc/commands.h"
#include "pc/dos_case.h"
#include "pc/dos_files.h"

namespace pc {
namespace {

// One directory name and nothing else; false with the message shown.
bool one_name(const Command& c, Output& out) {
  if (c.args.empty()) {
    out.line(text::parameter_missing);
    return false;
  }
  if (c.args.size() > 1) {
    out.line(formatted(text::too_many_format, dos_upper(c.args[1])));
    return false;
  }
  const char drive = drive_of(c.args[0]);
  // The drive is settled here, so the callers go on to resolve and change the disk only for a
  // drive that exists and is ready.
  if (!drives().exists(drive) || !drives().ready(drive)) {
    out.line(missing_drive_message(drive));
    return false;
  }
  return true;
}

// True means the message is already shown and the caller only has to fail. A name that does not
// resolve gives false without a message, which leaves the error to the caller's own attempt.
bool write_protected(const std::string& name, Output& out) {
  DosLocation where;
  if (drives().resolve(name.c_str(), where) != 0 || !where.write_protected) return false;
  out.line(write_protect_message(where.drive));
  return true;
}

}  // namespace

int cd_command(const Command& c, Output& out) {
  if (c.args.size() > 1) {
    out.line(formatted(text::too_many_format, dos_upper(c.args[1])));
    return status_failed;
  }
  const std::string name = c.args.empty() ? std::string() : c.args[0];
  const char drive = drive_of(name);
  if (!drives().exists(drive) || !drives().ready(drive)) {
    out.line(missing_drive_message(drive));
    return status_failed;
  }
  DosLocation where;
  // Resolved ahead of the test for a bare drive because that branch prints `where`; `found`
  // matters only when a directory was named.
  const bool found = drives().resolve(name.c_str(), where) == 0 && where.exists && where.is_directory;
  // No name, or a drive alone: where that drive's current directory is.
  if (name.empty() || (name.size() == 2 && name[1] == ':')) {
    out.line(dos_path_text(where));
    return status_done;
  }
  if (!found) {
    out.line(text::invalid_directory);
    return status_failed;
  }
  // This sets the directory of the drive in the name and does not select that drive: "CD D:\X"
  // typed on C: leaves C: current.
  drives().set_directory(where.drive, where.components, where.through_link);
  return status_done;
}

int md_command(const Command& c, Output& out) {
  // The order matters: one_name makes sure that there is an args[0] before write_protected reads
  // it.
  if (!one_name(c, out) || write_protected(c.args[0], out)) return status_failed;
  if (dos_mkdir(c.args[0].c_str()) == 0) return status_done;
  out.line(text::cannot_make_directory);
  return status_failed;
}

int rd_command(const Command& c, Output& out) {
  if (!one_name(c, out) || write_protected(c.args[0], out)) return status_failed;
  DosLocation where;
  const bool found = drives().resolve(c.args[0].c_str(), where) == 0 && where.exists && where.is_directory;
  if (dos_rmdir(c.args[0].c_str()) == 0) return status_done;
  const std::vector<std::string>& current = drives().directory(where.drive);
  // True when the directory is the drive's current one or a parent of it. With A\B current, RD \A
  // compares one component with two and matches; RD \A\C differs at the second. The size test
  // keeps std::equal within `current`, and the root is left out because its empty list would match
  // everything.
  if (found && !where.components.empty() && where.components.size() <= current.size() &&
      std::equal(where.components.begin(), where.components.end(), current.begin())) {
    out.line(formatted(text::removing_current_format, dos_path_text(where)));
  } else {
    out.line(text::cannot_remove_directory);
  }
  return status_failed;
}

}  // namespace pc

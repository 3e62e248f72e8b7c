// The program's name and the floppy drives' words in a front end's title.
#include "host/front_end_title.h"

#include <cctype>
#include <cerrno>

#include "pc/machine.h"

namespace host {

std::string program_title() {
  // glibc's short name has the directories already cut off; when it is null or empty, the title
  // falls back to "Reelsmith".
  std::string name = program_invocation_short_name ? program_invocation_short_name : "";
  if (name.empty()) return "Reelsmith";
  // The cast to unsigned char keeps a byte above 0x7F from reaching toupper as a negative number,
  // which is undefined.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

std::string disk_in_drive(const pc::Floppies& floppies, int drive) {
  const pc::FloppyDrive& d = floppies.drive(drive);
  const std::string letter = drive == 0 ? "A: " : "B: ";
  if (!d.has_disk) return letter + "empty";
  // Trailing slashes go first, or the last name would come out empty: "/x/DISK2/" becomes
  // "/x/DISK2" and then "DISK2". A lone "/" or an empty path leaves no name and is shown as "a
  // formatted disk".
  std::string name = d.host_dir;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  name = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
  if (name.empty()) name = "a formatted disk";
  return letter + name + ", " + std::to_string(d.disk_number) + " of " + std::to_string(d.stack.size());
}

std::string next_disk_hint(const pc::Floppies& floppies) {
  const bool a = !floppies.drive(0).stack.empty(), b = !floppies.drive(1).stack.empty();
  if (a && b) return "Ctrl+F4: next disk, Ctrl+Shift+F4: B";
  return a || b ? "Ctrl+F4: next disk" : "";
}

void DiskTitle::disk_changed(int drive, int /*disk*/) {
  note_ = disk_in_drive(pc::machine().floppies, drive);
  // Another change within this time replaces the note, for either drive, and starts the time
  // afresh.
  note_until_ = Clock::now() + note_time;
}

std::string DiskTitle::words(Clock::time_point now) const {
  if (now < note_until_) return note_;
  return next_disk_hint(pc::machine().floppies);
}

}  // namespace host

// The user's next-disk key, which every front end with a keyboard offers.
#pragma once

namespace host {

// Ctrl+F4 (`second_drive` false) changes the disk in drive A, or in B when
// only B was given disks; Ctrl+Shift+F4 (`second_drive` true) the disk in
// B. The program never sees the key.
void next_disk_key(bool second_drive);

}  // namespace host

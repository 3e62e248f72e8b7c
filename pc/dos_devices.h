// DOS's character devices by name. In DOS a device name stands for the
// device in every directory and with any extension ("CON", "C:\SUB\NUL",
// "LPT1.TXT", "PRN:"), so no file of such a name can exist on a disk.
#pragma once
#include <string>

namespace pc {

enum class DosDevice {
  none,        // the name is a file's
  nul,         // reads nothing, takes everything
  con,         // the keyboard and the screen
  unattached,  // PRN, AUX, COMn, LPTn, CLOCK$: nothing is connected
};

// The device one name component stands for (DOS's name before any
// extension, a trailing colon allowed, in any case).
DosDevice dos_device_component(const std::string& component);

// The device a whole DOS name stands for: its last component's.
DosDevice dos_device_of(const std::string& name);

// What stands before the last component of `name`, its drive and
// directories as typed ("C:\SUB\" of "C:\SUB\NUL"); empty when none.
std::string dos_directory_part(const std::string& name);

// The device's name as DOS spells it in a message: "PRN" of "prn.txt".
std::string dos_device_name(const std::string& name);

}  // namespace pc

// The command interpreter's texts, named once. They are DOS 5.0's: a user
// of the time knew them, and the installer's scratch file holds COPY's.
#pragma once

namespace pc::text {

constexpr const char* bad_command = "Bad command or file name";
constexpr const char* invalid_drive = "Invalid drive specification";
constexpr const char* not_ready_format = "Not ready reading drive %c";
constexpr const char* write_protect_format = "Write protect error writing drive %c";
constexpr const char* file_not_found = "File not found";
constexpr const char* file_not_found_format = "File not found - %s";
constexpr const char* onto_itself = "File cannot be copied onto itself";
constexpr const char* creation_error = "File creation error";
constexpr const char* access_denied = "Access denied";
constexpr const char* disk_full = "Insufficient disk space";
constexpr const char* read_fault_format = "Read fault error reading drive %c";
// A device with nothing connected to it (PRN, AUX, COMn, LPTn).
constexpr const char* write_fault_device_format = "Write fault error writing device %s";
constexpr const char* syntax_error = "Syntax error";
constexpr const char* parameter_missing = "Required parameter missing";
constexpr const char* too_many_format = "Too many parameters - %s";
constexpr const char* invalid_switch_format = "Invalid switch - %s";
constexpr const char* invalid_parameter_format = "Invalid parameter - %s";
// COPY's count line: the number right-aligned in nine columns.
constexpr const char* copied_format = "%9d file(s) copied";

constexpr const char* invalid_directory = "Invalid directory";
constexpr const char* cannot_make_directory = "Unable to create directory";
constexpr const char* cannot_remove_directory = "Invalid path, not directory,\nor directory not empty";
constexpr const char* removing_current_format = "Attempt to remove current directory - %s";
constexpr const char* duplicate_or_missing = "Duplicate file name or file not found";
constexpr const char* delete_all_warning = "All files in directory will be deleted!";
constexpr const char* are_you_sure = "Are you sure (Y/N)?";

constexpr const char* volume_label_format = " Volume in drive %c is %s";
constexpr const char* volume_unlabelled_format = " Volume in drive %c has no label";
constexpr const char* volume_serial_format = " Volume Serial Number is %04X-%04X";
constexpr const char* directory_of_format = " Directory of %s";
// DIR's totals: the count in nine columns, the bytes in ten; the free
// bytes right-aligned under them.
constexpr const char* files_total_format = "%9d file(s) %10llu bytes";
constexpr const char* bytes_free_format = "%28llu bytes free";
constexpr const char* press_any_key = "Press any key to continue . . .";

constexpr const char* version = "DOS Version 5.00";
constexpr const char* echo_on = "ECHO is on";
constexpr const char* echo_off = "ECHO is off";
constexpr const char* no_path = "No Path";
constexpr const char* out_of_environment = "Out of environment space";
constexpr const char* terminate_batch = "Terminate batch job (Y/N)?";
constexpr const char* batch_missing = "Batch file missing";
constexpr const char* batch_too_deep = "Batch files nested too deeply";
constexpr const char* cannot_execute_format = "Cannot execute %s";
constexpr const char* drive_no_longer_valid = "Current drive is no longer valid";

}  // namespace pc::text

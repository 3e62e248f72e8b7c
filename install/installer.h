// INSTALL, the installer: from the banner and the menu through the drive,
// the path and the copying to one of its two ends.
#pragma once
#include <cstdint>

// Exit statuses: a complete or partial installation and the abort end with
// 0, a run that ends with errors with 1.
constexpr int install_done_status = 0;
constexpr int install_error_status = 1;

// The program's entry; returns its exit status.
int install_main(void);

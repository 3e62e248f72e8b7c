// The SDL2 window host: picture, keys and sound.
#pragma once
#include <memory>
#include <string>

#include "host/host_base.h"

namespace host {

// Opens nothing yet (the window appears when a graphics mode is set); returns
// null with a message when no display can be used.
std::unique_ptr<HostBase> create_window_host(const HostOptions& options, std::string& error);

// For measurements: presents the picture at once, due or not, if `host` is a
// window host showing a graphics mode; false otherwise.
bool present_window_now(HostBase& host);

}  // namespace host

// Placeholder until the SDL window lands: no window can be opened.
#include "host/window.h"

namespace host {
std::unique_ptr<HostBase> create_window_host(const HostOptions&, std::string& error) {
  error = "no window support built in";
  return nullptr;
}
}  // namespace host

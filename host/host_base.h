// What every host shares: the key script fed to the keyboard on demand.
// The window and the headless runner derive from it.
#pragma once
#include "host/options.h"
#include "pc/host_link.h"

namespace host {

class HostBase : public pc::HostLink {
 public:
  ~HostBase() override = default;
  // Called once the program has ended, before outputs are closed.
  virtual void shutdown() {}
};

}  // namespace host

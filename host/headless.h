// The headless host: no window, no terminal control, no real keyboard; the
// key script is the only input and video and sound are only recorded.
#pragma once
#include <memory>

#include "host/host_base.h"

namespace host {

class HeadlessHost : public HostBase {
 public:
  explicit HeadlessHost(const HostOptions& options);
};

std::unique_ptr<HostBase> create_headless_host(const HostOptions& options);

}  // namespace host

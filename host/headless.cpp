// The headless host: everything it needs is HostBase's script handling.
#include "host/headless.h"

namespace host {
namespace {
HostOptions headless_options(HostOptions options) {
  options.headless = true;
  return options;
}
}  // namespace

HeadlessHost::HeadlessHost(const HostOptions& options) : HostBase(headless_options(options)) {}

std::unique_ptr<HostBase> create_headless_host(const HostOptions& options) {
  return std::make_unique<HeadlessHost>(options);
}

}  // namespace host

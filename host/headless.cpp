// The headless front end: the key script and PC time, nothing else.
#include "host/headless.h"

#include "host/pc_time.h"

namespace host {
namespace {

class HeadlessHost : public FrontEnd {
 public:
  HeadlessHost(const HostOptions& options, ScriptPlayer& script)
      : script_(script), time_(options.real_time) {}

  void wait_for_input(int timeout_ms) override {
    if (!script_.play(timeout_ms, time_, sleep_ms)) script_ended();
  }
  void idle() override {
    time_.pace();
    if (CaptureControl* capture = script_.capture()) capture->look(false);
  }

 private:
  ScriptPlayer& script_;
  PcTime time_;
};

}  // namespace

std::unique_ptr<FrontEnd> create_headless_host(const HostOptions& options, ScriptPlayer& script) {
  return std::make_unique<HeadlessHost>(options, script);
}

}  // namespace host

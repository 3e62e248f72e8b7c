// Fuzzes the machine options every program takes and the key script
// parser: the input's NUL-separated pieces are the arguments after the
// program's name, and the whole input is also parsed as a key script. A
// refusal must come with a message; no more key inputs may be taken than
// --keys and --type were given; a script's keys are byte codes; and a
// script refused must leave the steps before it as they were.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "host/key_script.h"
#include "host/options.h"

namespace {

constexpr size_t most_arguments = 24;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> pieces = {"program"};
  for (size_t start = 0; start <= input.size() && pieces.size() <= most_arguments;) {
    size_t end = input.find('\0', start);
    if (end == std::string::npos) end = input.size();
    pieces.push_back(input.substr(start, end - start));
    start = end + 1;
  }
  std::vector<char*> argv;
  for (std::string& p : pieces) argv.push_back(p.data());
  argv.push_back(nullptr);

  host::HostOptions options;
  std::string error;
  if (!host::parse_options(static_cast<int>(pieces.size()), argv.data(), options, error)) {
    fuzz::check(!error.empty(), "an option refused without a message");
  } else {
    size_t key_options = 0;
    for (size_t i = 1; i < pieces.size(); ++i)
      for (const char* name : {"--keys", "--type"})
        key_options += pieces[i] == name || pieces[i].rfind(std::string(name) + "=", 0) == 0;
    fuzz::check(options.key_inputs.size() <= key_options, "more key inputs than were given");
  }

  host::KeyScript script = {host::ScriptStep{}};
  if (!host::parse_key_script(input, script, error)) {
    fuzz::check(!error.empty(), "a script refused without a message");
    fuzz::check(script.size() == 1, "a refused script left steps behind");
  } else {
    for (const host::ScriptStep& step : script) {
      fuzz::check(step.wait_ms >= 0, "a wait of negative time");
      if (step.kind == host::ScriptStep::Kind::key || step.kind == host::ScriptStep::Kind::extended_key)
        fuzz::check(step.code >= 0 && step.code <= 255, "a key code outside a byte");
      if (step.kind == host::ScriptStep::Kind::disk)
        fuzz::check(step.code == 0 || step.code == 1, "no drive");
    }
  }
  return 0;
}

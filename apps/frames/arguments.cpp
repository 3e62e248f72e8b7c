// Reading the frame tool's numbers and separating the machine options,
// which the machine options' parser itself recognises, so every machine
// option, now or later, reaches the PC as it was given.
#include "apps/frames/arguments.h"

#include <algorithm>

#include "host/options.h"

namespace frames {
namespace {

// Whether the machine options' parser accepts exactly these arguments.
bool machine_options_accept(const std::vector<std::string>& args, std::string& error) {
  std::vector<std::string> all = {"frames"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  host::HostOptions options;
  return host::parse_options(static_cast<int>(all.size()), argv.data(), options, error);
}

bool is_own(const std::string& arg, const std::vector<std::string>& own_valued) {
  for (const std::string& name : own_valued)
    if (arg == name || arg.rfind(name + "=", 0) == 0) return true;
  return false;
}

}  // namespace

bool parse_number(const std::string& text, uint32_t most, uint32_t& value) {
  if (text.empty()) return false;
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const size_t from = hex ? 2 : 0;
  uint64_t v = 0;
  for (size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    if (digit < 0) return false;
    v = v * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    if (v > most) return false;
  }
  value = static_cast<uint32_t>(v);
  return true;
}

bool split_machine_options(const std::vector<std::string>& args, const std::vector<std::string>& own_valued,
                           std::vector<std::string>& own, std::vector<std::string>& machine,
                           std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.rfind("--", 0) != 0 || arg == "--") {
      own.push_back(arg);
      continue;
    }
    if (is_own(arg, own_valued)) {
      own.push_back(arg);
      if (arg.find('=') == std::string::npos && i + 1 < args.size()) own.push_back(args[++i]);
      continue;
    }
    std::string alone_error;
    if (machine_options_accept({arg}, alone_error)) {
      machine.push_back(arg);
      continue;
    }
    std::string with_value_error;
    if (i + 1 < args.size() && machine_options_accept({arg, args[i + 1]}, with_value_error)) {
      machine.push_back(arg);
      machine.push_back(args[++i]);
      continue;
    }
    // Refused either way: say what the parser says about the option with
    // its value when it takes one, else about the option alone.
    const bool takes_value = alone_error.find("needs a") != std::string::npos;
    error = takes_value && !with_value_error.empty() ? with_value_error : alone_error;
    return false;
  }
  return true;
}

}  // namespace frames

// The frame tool's command lines: numbers as the tool takes them, and the
// machine options picked out from among a subcommand's own arguments.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace frames {

// A whole decimal or 0x-hexadecimal number from 0 to `most`.
bool parse_number(const std::string& text, uint32_t most, uint32_t& value);

// Splits `args` (a subcommand's arguments) into its own and the machine
// options every program on the PC takes. `own_valued` names the
// subcommand's own options that take a value (as "--fps"); they stay in
// `own` with their values. Any other argument that begins with "--" is a
// machine option, with the argument after it when the option takes a value
// (the machine options' own parser says which). False with a message for a
// machine option that is unknown or malformed.
bool split_machine_options(const std::vector<std::string>& args, const std::vector<std::string>& own_valued,
                           std::vector<std::string>& own, std::vector<std::string>& machine,
                           std::string& error);

}  // namespace frames

// DOS's reserved device names.
#include "pc/dos_devices.h"

#include "pc/dos_case.h"

namespace pc {
namespace {

// The last component of a DOS name, after its drive and directories.
std::string last_component(const std::string& name) {
  const size_t slash = name.find_last_of("\\/");
  std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
  if (slash == std::string::npos && last.size() >= 2 && last[1] == ':') last.erase(0, 2);
  return last;
}

// The component's name before its extension, upper case, without the
// colon a device may be written with.
std::string base_of(const std::string& component) {
  std::string base = dos_upper(component.substr(0, component.find('.')));
  if (!base.empty() && base.back() == ':') base.pop_back();
  return base;
}

}  // namespace

DosDevice dos_device_component(const std::string& component) {
  static constexpr const char* unattached[] = {"PRN",  "AUX",  "COM1", "COM2", "COM3",
                                               "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
  const std::string base = base_of(component);
  if (base == "NUL") return DosDevice::nul;
  if (base == "CON") return DosDevice::con;
  for (const char* name : unattached)
    if (base == name) return DosDevice::unattached;
  return DosDevice::none;
}

DosDevice dos_device_of(const std::string& name) { return dos_device_component(last_component(name)); }

std::string dos_directory_part(const std::string& name) {
  return name.substr(0, name.size() - last_component(name).size());
}

std::string dos_device_name(const std::string& name) { return base_of(last_component(name)); }

}  // namespace pc

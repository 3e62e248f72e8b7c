// The DOS environment: an ordered list of NAME=value entries.
#include "pc/dos_env.h"

#include <cstring>

#include "pc/dos_case.h"
#include "pc/machine.h"

namespace pc {
void DosEnvironment::reset() { entries_ = {{"COMSPEC", default_comspec}}; }

char* DosEnvironment::get(const char* name) {
  if (!name) return nullptr;
  const std::string key = dos_upper(name);
  // Names are unique, since put changes an existing entry in place; the pointer leads into the
  // entry's own string.
  for (Entry& e : entries_)
    if (e.name == key) return e.value.data();
  return nullptr;
}

int DosEnvironment::put(const char* entry) {
  if (!entry) return -1;
  const char* equals = std::strchr(entry, '=');
  if (!equals || equals == entry) return -1;
  const std::string key = dos_upper(std::string(entry, equals));
  // Only the first equals sign splits: "A=B=C" gives A the value "B=C".
  const std::string value = equals + 1;
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->name != key) continue;
    if (value.empty())
      entries_.erase(it);
    else
      it->value = value;
    // Returning here also keeps the loop from advancing an iterator that erase made invalid.
    return 0;
  }
  // Removing a name that is not there still succeeds.
  if (!value.empty()) entries_.push_back({key, value});
  return 0;
}

std::vector<std::string> DosEnvironment::entries() const {
  std::vector<std::string> all;
  for (const Entry& e : entries_) all.push_back(e.name + "=" + e.value);
  return all;
}

size_t DosEnvironment::size() const {
  size_t bytes = 0;
  // The ones count the equals sign and the 0 byte: COMSPEC with C:\COMMAND.COM takes 7 + 1 + 14 +
  // 1 = 23.
  for (const Entry& e : entries_) bytes += e.name.size() + 1 + e.value.size() + 1;
  return bytes;
}

}  // namespace pc

char* dos_getenv(const char* name) { return pc::machine().dos.environment.get(name); }

int dos_putenv(const char* entry) { return pc::machine().dos.environment.put(entry); }

// The next-disk key: which drive's stack it turns.
#include "host/disk_key.h"

#include "pc/machine.h"

namespace host {

void next_disk_key(bool second_drive) {
  pc::Floppies& floppies = pc::machine().floppies;
  const bool only_b = floppies.drive(0).stack.empty() && !floppies.drive(1).stack.empty();
  floppies.next_disk(second_drive || only_b ? 1 : 0);
}

}  // namespace host

// The program's memory blocks, counted so that its end frees them all.
#include "pc/dos_memory.h"

#include <cstdlib>

#include "pc/machine.h"

namespace pc {

void* DosMemory::allocate(size_t size) {
  // malloc(0) may return null, which would look like a lack of memory.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (!block) return nullptr;
  // release frees only blocks in the map, so one that cannot be entered is given back at once.
  try {
    blocks_.emplace(block, level_);
  } catch (...) {
    std::free(block);
    return nullptr;
  }
  return block;
}

void DosMemory::release(void* block) {
  if (block && blocks_.erase(block) != 0) std::free(block);
}

void DosMemory::release_all() {
  for (const auto& [block, level] : blocks_) std::free(block);
  blocks_.clear();
  level_ = 0;
}

void DosMemory::release_child_blocks() {
  for (auto it = blocks_.begin(); it != blocks_.end();) {
    // At level 1 this frees the child's blocks and keeps those of level 0.
    if (it->second >= level_) {
      std::free(it->first);
      it = blocks_.erase(it);
    } else {
      ++it;
    }
  }
  // Lowered after the sweep, which needs the child's level.
  if (level_ > 0) --level_;
}

}  // namespace pc

void* dos_malloc(size_t size) { return pc::machine().dos.memory.allocate(size); }

void dos_free(void* block) { pc::machine().dos.memory.release(block); }

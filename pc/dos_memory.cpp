// The program's memory blocks, counted so that its end frees them all.
#include "pc/dos_memory.h"

#include <cstdlib>

#include "pc/machine.h"

namespace pc {

void* DosMemory::allocate(size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (!block) return nullptr;
  try {
    blocks_.insert(block);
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
  for (void* block : blocks_) std::free(block);
  blocks_.clear();
}

}  // namespace pc

void* dos_malloc(size_t size) { return pc::machine().dos.memory.allocate(size); }

void dos_free(void* block) { pc::machine().dos.memory.release(block); }

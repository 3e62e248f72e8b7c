// Memory of the DOS C library: malloc and free for the running program.
// DOS gives back whatever a program still holds when it ends, so the PC
// keeps count of the program's blocks and frees them at its end.
#pragma once
#include <cstddef>
#include <unordered_set>

namespace pc {

class DosMemory {
 public:
  DosMemory() = default;
  ~DosMemory() { release_all(); }
  DosMemory(const DosMemory&) = delete;
  DosMemory& operator=(const DosMemory&) = delete;

  // A block of `size` bytes (at least one), or null when there is none.
  void* allocate(size_t size);
  // Frees a block this gave out; anything else (null, a block already
  // freed, one a program that has ended held) is left alone.
  void release(void* block);
  // Frees every block: the program has ended.
  void release_all();
  size_t blocks() const { return blocks_.size(); }

 private:
  std::unordered_set<void*> blocks_;
};

}  // namespace pc

// The C library's malloc and free as the program calls them.
void* dos_malloc(size_t size);
void dos_free(void* block);

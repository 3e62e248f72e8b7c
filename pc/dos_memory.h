// Memory of the DOS C library: malloc and free for the running program.
// DOS gives back whatever a program still holds when it ends, so the PC
// keeps count of the program's blocks and frees them at its end.
#pragma once
#include <cstddef>
#include <unordered_map>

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

  // A program started by another one: the blocks given out from now on
  // are its own, and release_child_blocks frees them.
  void start_child() { ++level_; }
  void release_child_blocks();

 private:
  // Each block with the level of the program it was given to.
  std::unordered_map<void*, int> blocks_;
  int level_ = 0;
};

}  // namespace pc

// The C library's malloc and free as the program calls them.
void* dos_malloc(size_t size);
void dos_free(void* block);

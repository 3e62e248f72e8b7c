// The room on a 1.44 MB floppy disk as DOS counts it: 2,847 clusters of
// 512 bytes for files and subdirectories (the boot sector, the two FATs and
// the root directory's 224 entries lie before them). A file takes whole
// clusters; a subdirectory as many as its entries (32 bytes each, "." and
// ".." among them) need.
#pragma once
#include <cstdint>
#include <string>

namespace pc {

constexpr uint64_t floppy_cluster_bytes = 512;
constexpr uint64_t floppy_capacity_bytes = 1457664;

// `bytes` rounded up to whole clusters.
constexpr uint64_t floppy_clusters_bytes(uint64_t bytes) {
  return (bytes + floppy_cluster_bytes - 1) / floppy_cluster_bytes * floppy_cluster_bytes;
}

// The bytes the files and subdirectories below `host_dir` take on such a
// disk. Links are not followed; entries that are neither files nor
// directories take nothing.
uint64_t floppy_bytes_used(const std::string& host_dir);

}  // namespace pc

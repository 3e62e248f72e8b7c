// Fuzzes `frames import` of a GIF: the input is the file's bytes.
#include "fuzz/picture_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::import_picture_file(data, size, "IN.GIF");
  return 0;
}

// Fuzzes every reader of `tinta-palette import` and the format sniffing:
// the input is a file's bytes, read as each format in turn (GIMP, JASC,
// ACT, hex, JSON, PNG) and as the format its contents show. Each read gives
// colours or a refusal with a message naming the file; the colours of a
// file are never more than its bytes could describe, and a VGA value stays
// within 6 bits.
#include <cstddef>
#include <cstdint>
#include <string>

#include "apps/tinta_palette/palette_formats.h"
#include "apps/tinta_palette/refusal.h"
#include "fuzz/fuzz_support.h"

namespace {

using tinta_palette::Format;

void read_as(const std::string& bytes, Format format) {
  try {
    const auto colours = tinta_palette::read_colours(bytes, format, "FILE");
    // The shortest colour of any format: an ACT's three bytes, or a PNG
    // pixel of a palette entry; even a JSON colour takes more.
    fuzz::check(format == Format::png || colours.size() <= bytes.size() / 3 + 1, "more colours than bytes");
    for (const auto& c : colours) {
      const tinta_palette::Rgb6 v = tinta_palette::vga6_of(c);
      fuzz::check(v.r < 64 && v.g < 64 && v.b < 64, "a VGA value above 63");
    }
  } catch (const tinta_palette::Refusal& r) {
    fuzz::check(r.message.find("FILE") != std::string::npos, "a refusal that does not name the file");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (Format f : {Format::gpl, Format::jasc, Format::act, Format::hex, Format::json, Format::png})
    read_as(bytes, f);
  Format sniffed;
  if (tinta_palette::format_of_contents(bytes, sniffed)) read_as(bytes, sniffed);
  // A name as the input's first line would give it: an extension, or none.
  const std::string name = bytes.substr(0, std::min(bytes.find('\n'), size_t{64}));
  Format named;
  if (tinta_palette::format_of_extension(name, named)) {
    const char* text = tinta_palette::format_name(named);
    fuzz::check(tinta_palette::format_named(text, named), "a format's name names no format");
  }
  return 0;
}

// Decoding what a terminal sends into PC keys.
#include <gtest/gtest.h>

#include "host/terminal.h"

namespace {

constexpr int x = host::TerminalKeyDecoder::extended;
constexpr int disk = host::TerminalKeyDecoder::next_disk;

struct DecodeCase {
  const char* bytes;
  std::vector<int> keys;  // after a flush at the end
};

TEST(TerminalKeys, SequencesBecomeExtendedKeysAndBytesThemselves) {
  const DecodeCase cases[] = {
      {"ab", {'a', 'b'}},
      {"\r", {13}},
      {"\n", {13}},
      {"\x7f", {8}},
      {"\x03", {3}},
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {x + 72, x + 80, x + 77, x + 75}},
      {"\x1bOA", {x + 72}},
      {"\x1b[H\x1b[F\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {x + 71, x + 79, x + 73, x + 81, x + 82, x + 83}},
      {"\x1bOP\x1b[15~\x1b[21~\x1b[23~\x1b[24~", {x + 59, x + 63, x + 68, x + 133, x + 134}},
      {"\x1b", {27}},             // a lone Esc, once nothing follows
      {"\x1b\x1b[A", {27, x + 72}},
      {"\x1bq", {27, 'q'}},
      {"\x1b[1;5A" "z", {'z'}},   // a modified key we do not know is dropped
      {"\x1b[", {27, '['}},       // unfinished when the input pauses
      // Ctrl+F4 and Ctrl+Shift+F4 as xterm, VT220 and rxvt send them.
      {"\x1b[1;5S" "\x1b[14;5~" "\x1b[14^", {disk, disk, disk}},
      {"\x1b[1;6S" "\x1b[14;6~" "\x1b[14@", {disk + 1, disk + 1, disk + 1}},
      {"\x1b[1;3S", {}},          // Alt+F4 is no key of ours
  };
  for (const DecodeCase& c : cases) {
    host::TerminalKeyDecoder decoder;
    std::vector<int> keys;
    for (const char* p = c.bytes; *p; ++p) decoder.feed(static_cast<unsigned char>(*p), keys);
    decoder.flush(keys);
    EXPECT_EQ(keys, c.keys) << c.bytes + (c.bytes[0] == 27 ? 1 : 0);
  }
}

TEST(TerminalKeys, ASequenceSplitAcrossReadsStillDecodes) {
  host::TerminalKeyDecoder decoder;
  std::vector<int> keys;
  decoder.feed(27, keys);
  decoder.feed('[', keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(decoder.has_pending());
  decoder.feed('5', keys);
  decoder.feed('~', keys);
  EXPECT_EQ(keys, (std::vector<int>{x + 73}));
  EXPECT_FALSE(decoder.has_pending());
}

}  // namespace

// Decoding what a terminal sends into PC keys.
#include <gtest/gtest.h>

#include <vector>

#include "host/terminal.h"

namespace {

constexpr int x = host::TerminalKeyDecoder::extended;
constexpr int disk = host::TerminalKeyDecoder::next_disk;

struct DecodeCase {
  const char* bytes;
  std::vector<int> keys;  // after a flush at the end
};

std::vector<int> decode(const char* bytes, bool utf8) {
  host::TerminalKeyDecoder decoder(utf8);
  std::vector<int> keys;
  for (const char* p = bytes; *p; ++p) decoder.feed(static_cast<unsigned char>(*p), keys);
  decoder.flush(keys);
  return keys;
}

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
      {"\x1b", {27}},  // a lone Esc, once nothing follows
      {"\x1b\x1b[A", {27, x + 72}},
      {"\x1b\x1b", {27, 27}},
      {"\x1b[\x1b[A", {27, '[', x + 72}},  // an Esc cuts a sequence short
      {"\x1bq", {27, 'q'}},
      {"\x1b[1;5A"
       "z",
       {'z'}},               // a modified key we do not know is dropped
      {"\x1b[", {27, '['}},  // unfinished when the input pauses
      // Ctrl+F4 and Ctrl+Shift+F4 as xterm, VT220 and rxvt send them.
      {"\x1b[1;5S"
       "\x1b[14;5~"
       "\x1b[14^",
       {disk, disk, disk}},
      {"\x1b[1;6S"
       "\x1b[14;6~"
       "\x1b[14@",
       {disk + 1, disk + 1, disk + 1}},
      {"\x1b[1;3S", {}},  // Alt+F4 is no key of ours
  };
  for (const DecodeCase& c : cases)
    EXPECT_EQ(decode(c.bytes, false), c.keys) << c.bytes + (c.bytes[0] == 27 ? 1 : 0);
}

TEST(TerminalKeys, AnEndlessSequenceIsPassedOverUpToItsFinalByte) {
  // However many parameters a sequence has, it is dropped whole, without
  // being kept, and the key after it arrives.
  const std::string endless = "\x1B[" + std::string(100000, '1') + ";5" + std::string(1000, '9') + "A" + "z";
  EXPECT_EQ(decode(endless.c_str(), false), (std::vector<int>{'z'}));
  // Cut off by the input pausing: nothing is typed of it.
  const std::string unfinished = "\x1B[" + std::string(100, '2');
  EXPECT_EQ(decode(unfinished.c_str(), false), (std::vector<int>{}));
}

TEST(TerminalKeys, Utf8CharactersBecomeCodePage437Bytes) {
  const DecodeCase cases[] = {
      {"\xC3\xA9t\xC3\xA9", {0x82, 't', 0x82}},
      {"\xCE\xB1\xE2\x96\x91\xC2\xA3", {0xE0, 0xB0, 0x9C}},
      {"\xE2\x82\xAC"
       "a\xF0\x9F\x98\x80",
       {'a'}},  // no euro sign or emoji in the code page
      {"\x80\xBF"
       "a",
       {'a'}},  // stray continuation bytes
      {"\xC3"
       "a",
       {'a'}},                   // cut short by a plain byte
      {"\xC3\x1B[A", {x + 72}},  // cut short by a sequence
      {"\xC1\x81\xE0\x83\xA9"
       "b",
       {'b'}},  // overlong forms
      {"\xED\xA0\x80"
       "c",
       {'c'}},                       // a surrogate
      {"\x1B\xC3\xA9", {27, 0x82}},  // Alt+letter as Esc and the letter
      {"d\xE2\x96", {'d'}},          // unfinished when the input pauses
  };
  for (const DecodeCase& c : cases) EXPECT_EQ(decode(c.bytes, true), c.keys) << c.bytes;
}

TEST(TerminalKeys, WithoutUtf8UpperBytesAreTakenAsTheyAre) {
  EXPECT_EQ(decode("\xC3\xA9\x82", false), (std::vector<int>{0xC3, 0xA9, 0x82}));
  EXPECT_EQ(decode("\x1B\x82", false), (std::vector<int>{27, 0x82}));
}

TEST(TerminalKeys, AUtf8CharacterSplitAcrossReadsWaitsForItsEnd) {
  host::TerminalKeyDecoder decoder(true);
  std::vector<int> keys;
  decoder.feed(0xE2, keys);
  decoder.feed(0x95, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(decoder.has_pending());
  decoder.feed(0x94, keys);
  EXPECT_EQ(keys, (std::vector<int>{0xC9}));
  EXPECT_FALSE(decoder.has_pending());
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

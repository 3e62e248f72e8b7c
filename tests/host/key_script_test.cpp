// The key script parser: what each piece of script text types, and the
// texts it refuses; script files, pipes and what cannot be read as one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "host/key_script.h"
#include "host_support.h"
#include "pc/key_codes.h"

namespace {

using host::KeyScript;
using host::ScriptStep;
using Kind = host::ScriptStep::Kind;

ScriptStep key(int c) { return {Kind::key, c, 0, ""}; }
ScriptStep ext(int c) { return {Kind::extended_key, c, 0, ""}; }
ScriptStep wait(int ms) { return {Kind::wait, 0, ms, ""}; }
ScriptStep shot(const std::string& f) { return {Kind::shot, 0, 0, f}; }
ScriptStep disk(int drive) { return {Kind::disk, drive, 0, ""}; }
ScriptStep capture(bool start) { return {Kind::capture, start ? 1 : 0, 0, ""}; }

struct ParseCase {
  const char* text;
  KeyScript expected;
};

TEST(KeyScript, TypesWhatEachTextStandsFor) {
  const ParseCase cases[] = {
      {"ab", {key('a'), key('b')}},
      {"", {}},
      {"<Enter><Esc><Backspace><Tab>",
       {key(key::enter), key(key::escape), key(key::backspace), key(key::tab)}},
      {"<Up><Down><Left><Right>", {ext(scan::up), ext(scan::down), ext(scan::left), ext(scan::right)}},
      {"<Home><End><PgUp><PgDn><Ins><Del>",
       {ext(scan::home), ext(scan::end), ext(scan::page_up), ext(scan::page_down), ext(scan::insert),
        ext(scan::del)}},
      {"<F1><F10><F11><F12>", {ext(scan::f1), ext(scan::f10), ext(scan::f11), ext(scan::f12)}},
      {"<lt>", {key('<')}},
      {"a>b", {key('a'), key('>'), key('b')}},
      {"<code 200><code 1>", {key(200), key(1)}},
      {"<ext 59>", {ext(59)}},
      {"x<wait 250>y", {key('x'), wait(250), key('y')}},
      {"<wait 0>", {wait(0)}},
      {"<shot out.png>", {shot("out.png")}},
      {"<shot  two words.png >", {shot("two words.png")}},
      // Line ends in a script file are not keys, even inside a name.
      {"a\nb\r\nc", {key('a'), key('b'), key('c')}},
      {"<En\nter>", {key(key::enter)}},
      {"<enter><ESC>", {key(key::enter), key(key::escape)}},
      {"<disk A>x<disk b><DISK  a >", {disk(0), key('x'), disk(1), disk(0)}},
      {"<capture start>x<Capture STOP >", {capture(true), key('x'), capture(false)}},
      {"\xE9", {key(0xE9)}},
  };
  for (const ParseCase& c : cases) {
    KeyScript script;
    std::string error;
    EXPECT_TRUE(host::parse_key_script(c.text, script, error)) << c.text << ": " << error;
    EXPECT_EQ(script, c.expected) << c.text;
  }
}

TEST(KeyScript, RefusesBadNamesAndLeavesTheScriptAsItWas) {
  const char* bad[] = {
      "<Enterr>",   "<F13>",           "<code 0>",       "<code 256>",          "<code x>",
      "<code>",     "<code 12 3>",     "<ext 0>",        "<wait -1>",           "<wait>",
      "<wait 10s>", "<shot>",          "<shot   >",      "abc<Enter",           "<>",
      "<lt",        "<disk>",          "<disk C>",       "<disk AB>",           "<diskA>",
      "<capture>",  "<capture begin>", "<capturestart>", "<capture start now>",
  };
  for (const char* text : bad) {
    KeyScript script = {key('z')};
    std::string error;
    EXPECT_FALSE(host::parse_key_script(text, script, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    EXPECT_EQ(script, KeyScript{key('z')}) << text;
  }
  // A NUL byte in the text is refused, not cut off.
  KeyScript script;
  std::string error;
  EXPECT_FALSE(host::parse_key_script(std::string("a\0b", 3), script, error));
}

TEST(KeyScript, TheErrorNamesTheUnknownNameAsItCanBeShown) {
  KeyScript script;
  std::string error;
  ASSERT_FALSE(host::parse_key_script("ab<Entre>cd", script, error));
  EXPECT_NE(error.find("<Entre>"), std::string::npos) << error;
  // A script's control characters are shown as codes, not sent to the
  // terminal that shows the message; a long name is cut.
  ASSERT_FALSE(host::parse_key_script("<Es\x1b[2Jc>", script, error));
  EXPECT_NE(error.find("<Es\\x1B[2Jc>"), std::string::npos) << error;
  ASSERT_FALSE(host::parse_key_script("<" + std::string(100000, 'x') + ">", script, error));
  EXPECT_LT(error.size(), 200u);
}

TEST(KeyScript, LoadsAFileOrAPipeAndReportsWhatCannotBeRead) {
  host_test::ScratchDir dir;
  host_test::write_file(dir.file("keys.txt"), "b\n<Up>\r\nq\n");
  KeyScript script;
  std::string error;
  ASSERT_TRUE(host::load_key_script(dir.file("keys.txt"), script, error)) << error;
  EXPECT_EQ(script, (KeyScript{key('b'), ext(scan::up), key('q')}));

  EXPECT_FALSE(host::load_key_script(dir.file("none.txt"), script, error));
  EXPECT_NE(error.find("none.txt"), std::string::npos);

  // A named pipe with a writer is read to its end, as the writer takes its
  // time; one that nothing writes is refused at once instead of waiting.
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  script.clear();
  EXPECT_FALSE(host::load_key_script(fifo, script, error));
  EXPECT_NE(error.find("named pipe that nothing writes"), std::string::npos) << error;
  const int held_open = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // lets the writer open at once
  const int writer_end = ::open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(writer_end, 0);
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(::write(writer_end, "x<Enter>", 8), 8);
    ::close(writer_end);
  });
  EXPECT_TRUE(host::load_key_script(fifo, script, error)) << error;
  writer.join();
  ::close(held_open);
  EXPECT_EQ(script, (KeyScript{key('x'), key(key::enter)}));

  // A shell's <(...): a pipe whose writer has written and gone.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], "q", 1), 1);
  ::close(ends[1]);
  script.clear();
  EXPECT_TRUE(host::load_key_script("/dev/fd/" + std::to_string(ends[0]), script, error)) << error;
  ::close(ends[0]);
  EXPECT_EQ(script, (KeyScript{key('q')}));

  // A directory, and a device that never ends, are refused with a reason.
  EXPECT_FALSE(host::load_key_script(dir.path().string(), script, error));
  EXPECT_NE(error.find("directory"), std::string::npos) << error;
  EXPECT_FALSE(host::load_key_script("/dev/zero", script, error));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;

  host_test::write_file(dir.file("bad.txt"), "<Nope>");
  EXPECT_FALSE(host::load_key_script(dir.file("bad.txt"), script, error));
  EXPECT_NE(error.find("bad.txt"), std::string::npos);
  EXPECT_NE(error.find("<Nope>"), std::string::npos);
}

}  // namespace

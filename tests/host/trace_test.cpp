// The trace's JSON lines: each event's fields in order with the time last,
// strings escaped so every line stays one valid object.
#include <gtest/gtest.h>

#include <regex>

#include "host/trace.h"
#include "host_support.h"
#include "pc/dos_regs.h"
#include "pc/machine.h"
#include "pc/vga_registers.h"

namespace {

// A test sends events to trace_, which writes them to a temporary file, then calls lines() to get
// the file back split at its line feeds. The fixture keeps the FILE handle: lines() rewinds it
// after closing the writer and TearDown closes it, so the writer's close must leave a file it was
// handed open. Calling lines() ends the writing, so it comes after a test's last event.
class TraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The machine is shared by the whole process, so state left by an earlier test would otherwise
    // carry over into this one.
    pc::machine().reset();
    file_ = std::tmpfile();
    trace_.open(file_);
  }
  void TearDown() override { std::fclose(file_); }
  std::vector<std::string> lines() {
    std::string error;
    // Closing comes before reading, so that a write failure is reported here with its message and
    // not as missing lines.
    EXPECT_TRUE(trace_.close(error)) << error;
    std::rewind(file_);
    std::vector<std::string> out;
    std::string line;
    // An int, since a char could not tell EOF from a byte 0xFF.
    int c;
    while ((c = std::fgetc(file_)) != EOF) {
      if (c == '\n') {
        out.push_back(line);
        line.clear();
      } else {
        line += static_cast<char>(c);
      }
    }
    EXPECT_TRUE(line.empty()) << "the last line has no line feed";
    return out;
  }
  FILE* file_ = nullptr;
  host::TraceWriter trace_;
};

TEST_F(TraceTest, EachEventIsOneObjectWithItsFieldsAndTheTimeLast) {
  trace_.mode_set(18);
  trace_.palette_written(3, 59);
  trace_.dac_written(59, 63, 0, 12);
  // The start and end are in microseconds and the trace gives milliseconds: 4500 - 1000 = 3500
  // becomes "ms":3.500, and the end becomes "t":4.500.
  trace_.speaker_closed(1331, 1000, 4500);
  trace_.key_taken(72, true);
  trace_.key_taken(113, false);
  trace_.file_opened("create", "BESTHUES");
  trace_.command_run("copy A:\\TINTA.EXE C:\\RS > RVTMP");
  trace_.disk_changed(0, 2);
  trace_.disk_changed(1, 0);
  trace_.program_exit(0);
  // The other events are stamped as they happen, so their time can only be matched by its form,
  // with exactly three decimals.
  const std::string t = ",\"t\":[0-9]+\\.[0-9]{3}\\}";
  // The command's eight backslashes are four in the regular expression, which match two in the
  // line, the JSON escape of one.
  const std::vector<std::string> expected = {
      "\\{\"ev\":\"mode\",\"mode\":18" + t,
      "\\{\"ev\":\"palette\",\"reg\":3,\"value\":59" + t,
      "\\{\"ev\":\"dac\",\"reg\":59,\"r\":63,\"g\":0,\"b\":12" + t,
      "\\{\"ev\":\"tone\",\"divisor\":1331,\"ms\":3\\.500,\"t\":4\\.500\\}",
      "\\{\"ev\":\"key\",\"code\":72,\"ext\":1" + t,
      "\\{\"ev\":\"key\",\"code\":113,\"ext\":0" + t,
      "\\{\"ev\":\"file\",\"op\":\"create\",\"name\":\"BESTHUES\"" + t,
      "\\{\"ev\":\"command\",\"command\":\"copy A:\\\\\\\\TINTA\\.EXE C:\\\\\\\\RS > RVTMP\"" + t,
      "\\{\"ev\":\"disk\",\"drive\":\"A\",\"disk\":2" + t,
      "\\{\"ev\":\"disk\",\"drive\":\"B\",\"disk\":0" + t,
      "\\{\"ev\":\"exit\",\"status\":0" + t,
  };
  const std::vector<std::string> got = lines();
  // Stops the test on a mismatch, since the loop indexes expected by got's positions.
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_TRUE(std::regex_match(got[i], std::regex(expected[i]))) << got[i];
    std::vector<std::pair<std::string, std::string>> fields;
    EXPECT_TRUE(host_test::parse_json_line(got[i], fields)) << got[i];
  }
}

TEST_F(TraceTest, NamesWithQuotesControlAndHighBytesStayValidAndReadBack) {
  const std::string names[] = {
      "A\"B", "back\\slash", "tab\there", "nl\nx", std::string("\x01\x1f\x7f", 3), "\x80\xE9\xFF", ""};
  for (const std::string& n : names) trace_.file_opened("open", n);
  const std::vector<std::string> got = lines();
  ASSERT_EQ(got.size(), std::size(names));
  for (size_t i = 0; i < got.size(); ++i) {
    // Stricter than JSON itself, which allows a bare 0x7F: bytes outside printable ASCII must be
    // written as escapes.
    for (unsigned char c : got[i]) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << got[i];
    std::vector<std::pair<std::string, std::string>> fields;
    ASSERT_TRUE(host_test::parse_json_line(got[i], fields)) << got[i];
    // The fields are ev, op, name and t, so the name is at index 2.
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[2].first, "name");
    EXPECT_EQ(fields[2].second, names[i]);
  }
}

TEST_F(TraceTest, FollowsTheMachineWhenAttached) {
  pc::machine().observers.attach(&trace_);
  REGS regs{};
  // AH = 0 asks the video BIOS to set a mode and AL = 0x12 is mode 18, the number the trace line
  // shows.
  regs.x.ax = 0x0012;
  int86(0x10, &regs, &regs);
  // The index is written first, then red, green and blue through the same data port; the expected
  // event holds all three parts of the colour.
  pc::machine().port_out(vga::dac_write_index_port, 5);
  pc::machine().port_out(vga::dac_data_port, 1);
  pc::machine().port_out(vga::dac_data_port, 2);
  pc::machine().port_out(vga::dac_data_port, 3);
  const std::vector<std::string> got = lines();
  ASSERT_GE(got.size(), 2u);
  EXPECT_NE(got.front().find("{\"ev\":\"mode\",\"mode\":18,"), std::string::npos) << got.front();
  EXPECT_NE(got.back().find("{\"ev\":\"dac\",\"reg\":5,\"r\":1,\"g\":2,\"b\":3,"), std::string::npos)
      << got.back();
}

TEST(TraceFile, AnUnwritablePathIsRefusedWithAMessage) {
  host::TraceWriter trace;
  std::string error;
  EXPECT_FALSE(trace.open("/nonexistent-dir/trace.jsonl", error));
  EXPECT_NE(error.find("/nonexistent-dir/trace.jsonl"), std::string::npos);
}

}  // namespace

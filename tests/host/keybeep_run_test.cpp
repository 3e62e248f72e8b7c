// The runner end to end: the keybeep test program run headless with key
// scripts, trace, WAV, screen dump and shots, and the errors that stop a
// run before the program starts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "host/png_writer.h"
#include "host_support.h"
#include "pc/font.h"

namespace {

using host_test::RunResult;
using host_test::ScratchDir;

const std::string keybeep = TEST_PROGRAM_DIR "/keybeep";

int count_events(const std::vector<host_test::TraceEvent>& events, const std::string& ev) {
  int n = 0;
  for (const auto& e : events) n += e.ev() == ev;
  return n;
}

TEST(KeybeepRun, KeysTonesAndTheExitAreTracedInOrder) {
  ScratchDir dir;
  host_test::write_file(dir.file("keys.txt"), "a<Up>\nb\n");
  const RunResult r = host_test::run(
      keybeep, {"--headless", "--keys", "keys.txt", "--type", "q", "--trace", "t.jsonl", "--screen", "s.txt"},
      dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "keybeep ready\nkey 97\nkey 72 ext\nkey 98\nkey 113\nbye\n");

  bool ok = false;
  const auto events = host_test::read_trace(dir.file("t.jsonl"), ok);
  ASSERT_TRUE(ok);
  std::vector<std::string> keys;
  for (const auto& e : events)
    if (e.ev() == "key") keys.push_back(e.get("code") + "/" + e.get("ext"));
  EXPECT_EQ(keys, (std::vector<std::string>{"97/0", "72/1", "98/0", "113/0"}));

  // Tone 2: two stretches at divisor 1331, between the keys b and q.
  std::vector<size_t> tones;
  for (size_t i = 0; i < events.size(); ++i)
    if (events[i].ev() == "tone") tones.push_back(i);
  ASSERT_EQ(tones.size(), 2u);
  for (size_t i : tones) {
    EXPECT_EQ(events[i].get("divisor"), "1331");
    EXPECT_GT(std::stod(events[i].get("ms")), 0.0);
    std::string last_key;
    for (size_t j = 0; j < i; ++j)
      if (events[j].ev() == "key") last_key = events[j].get("code");
    EXPECT_EQ(last_key, "98");
  }
  EXPECT_EQ(events[tones[1] + 1].get("code"), "113");

  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().ev(), "exit");
  EXPECT_EQ(events.back().get("status"), "0");
  double last_t = 0;
  for (const auto& e : events) {
    ASSERT_EQ(e.fields.back().first, "t");
    const double t = std::stod(e.get("t"));
    EXPECT_GE(t, last_t);
    last_t = t;
  }

  // The text screen at exit, 25 lines.
  const std::string screen = host_test::read_file(dir.file("s.txt"));
  EXPECT_EQ(std::count(screen.begin(), screen.end(), '\n'), 25);
  EXPECT_EQ(screen.rfind("keybeep ready\nkey 97\nkey 72 ext\n", 0), 0u) << screen;
}

TEST(KeybeepRun, DiskChangesAreTracedAndTheProgramSeesNoKeyOfThem) {
  ScratchDir dir;
  host_test::fs::create_directories(dir.path() / "d1");
  host_test::fs::create_directories(dir.path() / "d2");
  const RunResult r = host_test::run(
      keybeep,
      {"--headless", "--drive", "A=d1,d2", "--type", "a<disk A><disk A><disk A>bq", "--trace", "t.jsonl"},
      dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "keybeep ready\nkey 97\nkey 98\nkey 113\nbye\n");
  bool ok = false;
  const auto events = host_test::read_trace(dir.file("t.jsonl"), ok);
  ASSERT_TRUE(ok);
  std::vector<std::string> seen;
  for (const auto& e : events) {
    if (e.ev() == "disk") seen.push_back(e.get("drive") + e.get("disk"));
    if (e.ev() == "key") seen.push_back(e.get("code"));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"97", "A2", "A0", "A1", "98", "113"}));
}

TEST(KeybeepRun, TheWavHoldsTwoTonesOfAbout896HzAndSilenceAround) {
  ScratchDir dir;
  const RunResult r = host_test::run(keybeep, {"--headless", "--type", "xbq", "--wav", "w.wav"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  host_test::Wav w;
  ASSERT_TRUE(host_test::read_wav(dir.file("w.wav"), w));
  EXPECT_EQ(w.sample_rate, 44100);
  EXPECT_EQ(w.channels, 1);
  EXPECT_EQ(w.bits, 16);
  const auto stretches = host_test::sounding_stretches(w.samples);
  ASSERT_EQ(stretches.size(), 2u);
  EXPECT_GT(stretches[0].first, 0u);
  for (const auto& [first, last] : stretches) {
    ASSERT_GT(last - first, 100u);
    EXPECT_NEAR(host_test::pitch_hz(w.samples, first, last, 44100), 896.0, 9.0);
    int peak = 0, edge_jump = 0;
    for (size_t i = first; i <= last; ++i) peak = std::max(peak, std::abs(static_cast<int>(w.samples[i])));
    for (size_t i = first; i < first + 8; ++i)
      edge_jump = std::max(edge_jump, std::abs(w.samples[i] - w.samples[i - 1]));
    for (size_t i = last - 6; i <= last + 1 && i < w.samples.size(); ++i)
      edge_jump = std::max(edge_jump, std::abs(w.samples[i] - w.samples[i - 1]));
    EXPECT_GT(peak, 6000);
    EXPECT_LT(peak, 16000);
    EXPECT_LT(edge_jump, 1200);
  }
  EXPECT_EQ(w.samples.back(), 0);
}

TEST(KeybeepRun, AShotWritesThePictureAfterTheKeysBeforeIt) {
  ScratchDir dir;
  const RunResult r = host_test::run(
      keybeep, {"--headless", "--type", "<shot text.png>g<shot graphics.png>tq", "--trace", "t.jsonl"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  struct Expect {
    const char* file;
    int width, height;
  };
  for (const Expect& e : {Expect{"text.png", 640, 400}, Expect{"graphics.png", 640, 480}}) {
    int w = 0, h = 0;
    std::vector<uint32_t> rgb;
    std::string error;
    ASSERT_TRUE(host::read_png(dir.file(e.file), w, h, rgb, error)) << error;
    EXPECT_EQ(w, e.width) << e.file;
    EXPECT_EQ(h, e.height) << e.file;
  }
  bool ok = false;
  const auto events = host_test::read_trace(dir.file("t.jsonl"), ok);
  ASSERT_TRUE(ok);
  std::vector<std::string> modes;
  for (const auto& e : events)
    if (e.ev() == "mode") modes.push_back(e.get("mode"));
  EXPECT_EQ(modes, (std::vector<std::string>{"18", "3"}));
}

TEST(KeybeepRun, HeadlessTheShotDrawsTheTextScreenInTheFontAndTheDumpHoldsIt) {
  ScratchDir dir;
  const RunResult r = host_test::run(
      keybeep, {"--headless", "--type", std::string("a\xB0") + "<shot s.png>q", "--screen", "s.txt"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  int w = 0, h = 0;
  std::vector<uint32_t> rgb;
  std::string error;
  ASSERT_TRUE(host::read_png(dir.file("s.png"), w, h, rgb, error)) << error;
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 400);
  pc::Font font;
  ASSERT_TRUE(font.load(pc::default_font_path, error)) << error;
  // Rows 0 to 2 as the program wrote them, every pixel of every cell (the
  // code page's shade block too); no cursor in a shot.
  const std::string rows[] = {"keybeep ready", "key 97", "key 176 \xB0"};
  int wrong = 0;
  for (int row = 0; row < 3; ++row) {
    const std::string text = rows[row] + std::string(80 - rows[row].size(), ' ');
    for (int col = 0; col < 80; ++col)
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
          const bool ink = font.row(static_cast<uint8_t>(text[col]), y) & (0x80 >> x);
          wrong += rgb[(row * 16 + y) * 640 + col * 8 + x] != (ink ? 0xAAAAAAu : 0u);
        }
  }
  EXPECT_EQ(wrong, 0);
  const std::string screen = host_test::read_file(dir.file("s.txt"));
  EXPECT_EQ(screen.rfind("keybeep ready\nkey 97\nkey 176 \xB0\nkey 113\nbye\n\n", 0), 0u) << screen;
}

TEST(KeybeepRun, AGraphicsModeLeftSetIsPutBackToText) {
  ScratchDir dir;
  const RunResult r = host_test::run(keybeep, {"--headless", "--type", "g", "--trace", "t.jsonl"}, dir);
  EXPECT_EQ(r.status, 2);
  bool ok = false;
  const auto events = host_test::read_trace(dir.file("t.jsonl"), ok);
  ASSERT_TRUE(ok);
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[events.size() - 2].ev(), "mode");
  EXPECT_EQ(events[events.size() - 2].get("mode"), "3");
  EXPECT_EQ(events.back().ev(), "exit");
}

TEST(KeybeepRun, TheEndOfTheScriptStopsWithStatus2AndAllOutputsWritten) {
  ScratchDir dir;
  const RunResult r = host_test::run(
      keybeep, {"--headless", "--type", "ab", "--trace", "t.jsonl", "--wav", "w.wav", "--screen", "s.txt"},
      dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "key script ended\n");
  EXPECT_EQ(r.out, "keybeep ready\nkey 97\nkey 98\n");
  bool ok = false;
  const auto events = host_test::read_trace(dir.file("t.jsonl"), ok);
  ASSERT_TRUE(ok);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().ev(), "exit");
  EXPECT_EQ(events.back().get("status"), "2");
  EXPECT_EQ(count_events(events, "tone"), 2);
  host_test::Wav w;
  EXPECT_TRUE(host_test::read_wav(dir.file("w.wav"), w));
  EXPECT_NE(host_test::read_file(dir.file("s.txt")).find("key 98"), std::string::npos);
}

TEST(KeybeepRun, BadOptionsAndScriptsStopTheRunBeforeItStarts) {
  ScratchDir dir;
  host_test::write_file(dir.file("bad.txt"), "ab<Jump>");
  // A named pipe that nothing reads or writes: refused at once, not waited on.
  ScratchDir pipes;
  const std::string fifo = pipes.file("FIFO");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct BadCase {
    std::vector<std::string> args;
    const char* message;  // a piece of what stderr must say
  };
  const BadCase cases[] = {
      {{"--headless", "--bogus"}, "--bogus"},
      {{"--headless", "--type", "x<Nope>q"}, "<Nope>"},
      {{"--headless", "--keys", "bad.txt"}, "<Jump>"},
      {{"--headless", "--keys", "missing.txt"}, "missing.txt"},
      {{"--headless", "--time", "25:00:00"}, "--time"},
      {{"--headless", "--font", "no-such-font.psf", "--type", "q"}, "no-such-font.psf"},
      {{"--headless", "--trace", "no/dir/t.jsonl", "--type", "q"}, "t.jsonl"},
      {{"--headless", "--wav", "no/dir/w.wav", "--type", "q"}, "w.wav"},
      {{"--headless", "--screen", ".", "--type", "q"}, "directory"},
      {{"--headless", "--keys", ".", "--type", "q"}, "directory"},
      {{"--headless", "--keys", "/dev/zero"}, "too large"},
      {{"--headless", "--trace", "out", "--wav", "./out", "--type", "q"}, "same file"},
      {{"--headless", "--screen", "out", "--trace", "out", "--type", "q"}, "same file"},
      {{"--headless", "--cpu-speed", "nan", "--type", "q"}, "--cpu-speed"},
      {{"--headless", "--cpu-speed", "1e300", "--type", "q"}, "--cpu-speed"},
      {{"--headless", "--trace", fifo, "--type", "q"}, "named pipe that nothing reads"},
      {{"--headless", "--keys", fifo}, "named pipe that nothing writes"},
      {{"--headless", "--wav", fifo, "--type", "q"}, "pipe"},
  };
  for (const BadCase& c : cases) {
    const RunResult r = host_test::run(keybeep, c.args, dir);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_EQ(r.out, "") << c.message << ": the program must not have started";
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // An unknown option also shows the usage.
  EXPECT_NE(host_test::run(keybeep, {"--bogus"}, dir).err.find("usage:"), std::string::npos);
  // Nothing was written, and nothing was left beside where it would have been.
  EXPECT_EQ(support::entries(dir.path().string()), std::vector<std::string>{"bad.txt"});

  // The trace, written as the run goes, is not opened before every other
  // output is known to be writable: an earlier trace stays as it was.
  for (const char* other : {"--wav", "--screen"}) {
    host_test::write_file(dir.file("t.jsonl"), "the last run's trace\n");
    const RunResult r = host_test::run(
        keybeep, {"--headless", "--trace", "t.jsonl", other, "no/dir/out", "--type", "q"}, dir);
    EXPECT_EQ(r.status, 2) << other;
    EXPECT_EQ(host_test::read_file(dir.file("t.jsonl")), "the last run's trace\n") << other;
  }
}

// Runs keybeep under a shell that first runs `setup` (a ulimit, say).
RunResult run_under_shell(const std::string& setup, const std::string& args, const ScratchDir& dir) {
  return host_test::run("/bin/sh", {"-c", setup + "; exec " + keybeep + " " + args}, dir);
}

TEST(KeybeepRun, AnOutputOverTheFileSizeLimitIsAFailedWriteNotACrash) {
  ScratchDir dir;
  host_test::write_file(dir.file("w.wav"), "the last run's WAV");
  // Two tones and 300 ms of silence: about 80 KB of WAV against a limit of
  // 16 KiB; the trace and the screen fit.
  const RunResult r = run_under_shell(
      "ulimit -f 16", "--headless --type 'b<wait 300>q' --wav w.wav --trace t.jsonl --screen s.txt", dir);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("w.wav"), std::string::npos) << r.err;
  // Its first samples, up to the first key, already do not fit: nothing
  // took the old file's place.
  EXPECT_EQ(host_test::read_file(dir.file("w.wav")), "the last run's WAV");
  EXPECT_NE(host_test::read_file(dir.file("s.txt")).find("bye"), std::string::npos);
  EXPECT_EQ(support::entries(dir.path().string()).size(), 3u) << "no temporary is left";
}

TEST(KeybeepRun, ClosedStandardStreamsLeaveTheRecordingsTheirOwn) {
  ScratchDir dir;
  // With standard output and input closed, the trace would be opened with
  // their numbers and the program's output would go into it.
  for (const char* closed : {">&-", "<&- >&-", "2>&- >&-"}) {
    const RunResult r = run_under_shell(
        "true", std::string("--headless --type 'ab' --trace t.jsonl --screen s.txt ") + closed, dir);
    EXPECT_EQ(r.status, 2) << closed;
    EXPECT_EQ(host_test::read_file(dir.file("t.jsonl")).find("keybeep"), std::string::npos) << closed;
    bool ok = false;
    const auto events = host_test::read_trace(dir.file("t.jsonl"), ok);
    EXPECT_TRUE(ok) << closed;
    EXPECT_EQ(count_events(events, "key"), 2) << closed;
    EXPECT_NE(host_test::read_file(dir.file("s.txt")).find("key 98"), std::string::npos) << closed;
  }
}

TEST(KeybeepRun, ANamedPipeWithAReaderTakesTheTraceAndTheScreen) {
  ScratchDir dir;
  for (const char* output : {"--trace", "--screen"}) {
    const std::string fifo = dir.file("FIFO");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const RunResult r = host_test::run(keybeep, {"--headless", output, fifo, "--type", "aq"}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    char got[4096] = {};
    EXPECT_GT(::read(reader, got, sizeof got - 1), 0) << output;
    ::close(reader);
    EXPECT_NE(std::string(got).find(output == std::string("--trace") ? "\"exit\"" : "bye"), std::string::npos)
        << got;
    ::unlink(fifo.c_str());
  }
}

TEST(KeybeepRun, OutputIntoAPipeWhoseReaderHasGoneStillEndsWithEveryRecording) {
  ScratchDir dir;
  // The reader is gone before the program starts; the status is the
  // program's own.
  const RunResult r = host_test::run(
      "/bin/bash",
      {"-c", "{ sleep 0.2; exec " + keybeep +
                 " --headless --type 'b<wait 200>q' --wav w.wav --trace t.jsonl --screen s.txt; } | true; "
                 "exit ${PIPESTATUS[0]}"},
      dir);
  EXPECT_EQ(r.status, 0) << r.err;
  host_test::Wav w;
  EXPECT_TRUE(host_test::read_wav(dir.file("w.wav"), w));
  bool ok = false;
  const auto events = host_test::read_trace(dir.file("t.jsonl"), ok);
  ASSERT_TRUE(ok);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().ev(), "exit");
  EXPECT_NE(host_test::read_file(dir.file("s.txt")).find("bye"), std::string::npos);
  EXPECT_EQ(support::entries(dir.path().string()).size(), 3u) << "no temporary is left";
}

TEST(KeybeepRun, RecordingsOnStandardOutputFollowTheProgramsOwnOutput) {
  ScratchDir dir;
  // Standard output redirected to a file: the trace's lines come between
  // the program's, the screen after them, and nothing overwrites anything.
  const RunResult r = run_under_shell(
      "true", "--headless --type 'aq' --trace /dev/stdout --screen /dev/stdout > all.txt", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string all = host_test::read_file(dir.file("all.txt"));
  const size_t ready = all.find("keybeep ready\n");
  const size_t key = all.find("{\"ev\":\"key\",\"code\":97");
  const size_t bye = all.find("bye\n");
  const size_t exit = all.find("{\"ev\":\"exit\"");
  const size_t screen = all.find("keybeep ready", bye);
  EXPECT_EQ(ready, 0u) << all;
  EXPECT_LT(key, bye) << all;
  EXPECT_LT(bye, exit) << all;
  EXPECT_NE(screen, std::string::npos) << all;
  EXPECT_LT(exit, screen) << all;
  // A file that standard output goes into is that one file under two names,
  // named in either order: the screen put in its place would lose the trace.
  for (const char* outputs : {"--trace /dev/stdout --screen o.txt", "--trace o.txt --screen /dev/stdout"}) {
    const RunResult same =
        run_under_shell("true", std::string("--headless --type q ") + outputs + " > o.txt", dir);
    EXPECT_EQ(same.status, 2) << outputs;
    EXPECT_NE(same.err.find("name the same file"), std::string::npos) << outputs << ": " << same.err;
  }
  // A WAV cannot be finished there: refused before the run.
  const RunResult wav = run_under_shell("true", "--headless --type q --wav /dev/stdout > w.wav", dir);
  EXPECT_EQ(wav.status, 2);
  EXPECT_NE(wav.err.find("/dev/stdout"), std::string::npos) << wav.err;
  EXPECT_EQ(host_test::read_file(dir.file("w.wav")), "");
}

TEST(KeybeepRun, ASignalLeavesTheWavWholeUpToThenAndNothingHalfWritten) {
  ScratchDir dir;
  // In real time the wait lasts; the signal comes while the WAV is being
  // recorded. The WAV is whole up to the tone; the screen, written at the
  // end, is not begun.
  const std::string out = dir.file("out.txt");
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
    support::redirect_standard_streams(out, dir.file("err.txt"));
    const std::vector<std::string> args = {keybeep,          "--headless", "--real-time", "--type",
                                           "b<wait 60000>q", "--wav",      "w.wav",       "--screen",
                                           "s.txt",          "--trace",    "t.jsonl"};
    ::execv(keybeep.c_str(), support::argv_of(args).data());
    ::_exit(127);
  }
  ASSERT_GT(pid, 0);
  // Until both stretches of the tone have sounded and the wait has begun.
  auto tones = [&] {
    const std::string trace = host_test::read_file(dir.file("t.jsonl"));
    size_t n = 0;
    for (size_t at = trace.find("\"tone\""); at != std::string::npos; at = trace.find("\"tone\"", at + 1))
      ++n;
    return n;
  };
  for (int i = 0; i < 500 && tones() < 2; ++i) ::usleep(20000);
  ::usleep(100000);
  ::kill(pid, SIGTERM);
  int wstatus = 0;
  ASSERT_EQ(::waitpid(pid, &wstatus, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(wstatus)) << "the run should end by the signal";
  EXPECT_EQ(WTERMSIG(wstatus), SIGTERM);
  std::vector<std::string> names = support::entries(dir.path().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"err.txt", "out.txt", "t.jsonl", "w.wav"}));
  host_test::Wav w;
  ASSERT_TRUE(host_test::read_wav(dir.file("w.wav"), w));
  EXPECT_EQ(host_test::sounding_stretches(w.samples).size(), 2u) << "tone 2, two stretches, recorded";
}

TEST(KeybeepRun, WithoutADisplayItRunsInTheTerminalWithOneLineOfNotice) {
  ScratchDir dir;
  // No display to open: standard input (here /dev/null) is the keyboard,
  // and its end ends the program once the script is used up.
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  const RunResult r = host_test::run(keybeep, {"--type", "a"}, dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "keybeep ready\nkey 97\n");
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
  EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;

  // A display that cannot be opened says so in the same one line, without
  // complaints of other display systems before it.
  const RunResult dead = run_under_shell(
      "unset WAYLAND_DISPLAY XDG_RUNTIME_DIR SDL_VIDEODRIVER; export DISPLAY=:8765", "--type a", dir);
  EXPECT_EQ(dead.status, 2);
  EXPECT_EQ(std::count(dead.err.begin(), dead.err.end(), '\n'), 2) << dead.err;
  EXPECT_EQ(dead.err.rfind("keybeep: no display found", 0), 0u) << dead.err;
}

}  // namespace

// The web page host: keys queued from the page and delivered when the
// program waits, the picture presented at most once a frame, sleeps that
// give the browser its turn, and drive C saved when the program waits after
// changing it.
#include "host/web/web_host.h"

#include <emscripten/console.h>

#include <algorithm>
#include <chrono>

#include "host/disk_key.h"
#include "host/front_end_title.h"
#include "host/text_cursor.h"
#include "host/video_mode.h"
#include "host/web/web_page.h"
#include "pc/machine.h"

namespace host {
namespace {

// The page's frame: the picture is presented at most this often.
constexpr uint64_t frame_ms = 16;
// However busy the PC, the browser gets a turn this often, so that the page
// takes keys and paints.
constexpr uint64_t turn_interval_ms = 15;
// A console line longer than this goes to the browser's console in parts.
constexpr size_t console_line_max = 4096;
// How often the host looks at the picture while the program is busy.
constexpr uint64_t busy_look_ms = 15;
// A program that polls for keys asks every few ms, and each of the
// browser's wake-ups costs it more than the poll itself. Once the program
// has changed nothing to be seen or heard and the page has sent nothing
// for still_after_ms, a wait for input may last up to still_wait_ms instead
// of the few ms asked for; input from the page still ends it at once, and
// PC time then catches up with the browser's clock as after any wait.
constexpr uint64_t still_after_ms = 1000;
constexpr uint64_t still_wait_ms = 100;
// The text cursor blinks for this long after the screen last changed, then
// stays on (as desktop terminals do), so that a page left at a prompt does
// not repaint eight times a second for nothing.
constexpr uint64_t blink_for_ms = 10000;

WebHost* running_host = nullptr;

uint64_t steady_ms() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

// Whether a text mode shows the cursor at all (its shape may hide it).
bool cursor_shown_by_mode() {
  const pc::Machine& machine = pc::machine();
  return is_text_mode(machine.video_bios.mode) && cursor_lines(machine.video_bios.cursor_shape).visible;
}

}  // namespace

WebHost* running_web_host() { return running_host; }

WebHost::WebHost(ScriptPlayer& script, bool paced) : script_(script), time_(paced), started_ms_(steady_ms()) {
  running_host = this;
}

WebHost::~WebHost() {
  if (attached_) {
    pc::machine().observers.detach(&sound_);
    pc::machine().observers.detach(this);
  }
  if (running_host == this) running_host = nullptr;
}

void WebHost::attach() {
  if (attached_) return;
  attached_ = true;
  pc::machine().observers.attach(&sound_);
  pc::machine().observers.attach(this);
  sound_.publish_clock(time_.host_pc_us());
  // The disks the drives start with.
  const pc::Floppies& floppies = pc::machine().floppies;
  for (int drive = 0; drive < 2; ++drive)
    if (!floppies.drive(drive).stack.empty()) page_disk_in_drive(drive, disk_in_drive(floppies, drive));
}

PageKey WebHost::key_down(std::string_view key, PageModifiers mods, bool repeat) {
  const PageKey k = translate_page_key(key, mods);
  if (k.kind == PageKey::Kind::none || k.kind == PageKey::Kind::toggle_full_screen) return k;
  // A held Ctrl+F4 changes the disk once.
  if (k.kind == PageKey::Kind::next_disk && repeat) return k;
  input_.push_back(k);
  return k;
}

void WebHost::next_disk_button(bool second_drive) {
  input_.push_back({PageKey::Kind::next_disk, static_cast<uint8_t>(second_drive ? 1 : 0)});
}

void WebHost::fill_sound(int16_t* out, size_t n) { sound_.fill_now(out, n); }

void WebHost::file_opened(const std::string&, const std::string&) { drive_changed_ = true; }

void WebHost::speaker_opened(uint16_t, uint64_t) {
  ++sound_events_;
  page_sound_wanted();
}

void WebHost::speaker_closed(uint16_t, uint64_t, uint64_t) { ++sound_events_; }

void WebHost::command_run(const std::string&) { drive_changed_ = true; }

void WebHost::disk_changed(int drive, int) {
  page_disk_in_drive(drive, disk_in_drive(pc::machine().floppies, drive));
}

bool WebHost::still(uint64_t now) {
  const pc::Machine& machine = pc::machine();
  const uint64_t changes = machine.vga.change_count() + machine.text.change_count();
  if (changes != seen_changes_ || !input_.empty() || sound_events_ != seen_sound_events_) {
    seen_changes_ = changes;
    seen_sound_events_ = sound_events_;
    last_activity_ms_ = now;
  }
  return now - last_activity_ms_ >= still_after_ms;
}

void WebHost::deliver_page_input() {
  pc::Keyboard& keyboard = pc::machine().keyboard;
  while (!input_.empty()) {
    const PageKey k = input_.front();
    input_.pop_front();
    switch (k.kind) {
      case PageKey::Kind::character:
        keyboard.push_char(k.code);
        break;
      case PageKey::Kind::extended:
        keyboard.push_extended(k.code);
        break;
      case PageKey::Kind::next_disk:
        next_disk_key(k.code != 0);
        break;
      case PageKey::Kind::none:
      case PageKey::Kind::toggle_full_screen:
        break;
    }
  }
}

void WebHost::save_drive_if_changed() {
  if (!drive_changed_) return;
  drive_changed_ = false;
  page_save_drive();
}

void WebHost::wait_for_input(int timeout_ms) {
  if (script_.play(timeout_ms, time_, [this](int ms) { pass_time(ms); })) return;
  read_page_keys(timeout_ms);
  time_.catch_up();
}

void WebHost::read_page_keys(int timeout_ms) {
  sound_.publish_clock(time_.host_pc_us());
  save_drive_if_changed();
  const uint64_t start = steady_ms();
  uint64_t wait = static_cast<uint64_t>(std::max(timeout_ms, 0));
  if (still(start) && time_.paced()) wait = std::max(wait, still_wait_ms);
  const uint64_t deadline = start + wait;
  pc::Keyboard& keyboard = pc::machine().keyboard;
  for (;;) {
    deliver_page_input();
    const int due_ms = present_if_due();
    if (keyboard.has_byte()) return;
    const uint64_t now = steady_ms();
    if (now >= deadline) return;
    uint64_t wait_ms = deadline - now;
    if (due_ms > 0) wait_ms = std::min<uint64_t>(wait_ms, static_cast<uint64_t>(due_ms));
    // Input from the page ends the sleep early.
    page_sleep(static_cast<int>(std::max<uint64_t>(wait_ms, 1)));
    last_turn_ms_ = steady_ms();
  }
}

void WebHost::pass_time(int ms) {
  sound_.publish_clock(time_.host_pc_us());
  const uint64_t deadline = steady_ms() + static_cast<uint64_t>(std::max(ms, 0));
  for (;;) {
    const int due_ms = present_if_due();
    const uint64_t now = steady_ms();
    if (now >= deadline) return;
    uint64_t wait_ms = deadline - now;
    if (due_ms > 0) wait_ms = std::min<uint64_t>(wait_ms, static_cast<uint64_t>(due_ms));
    page_sleep(static_cast<int>(std::max<uint64_t>(wait_ms, 1)));
    last_turn_ms_ = steady_ms();
  }
}

void WebHost::idle() {
  // The pacing sleeps when the PC is ahead of the browser's clock; those
  // sleeps are the browser's turns.
  const uint64_t before = steady_ms();
  time_.pace();
  const uint64_t now = steady_ms();
  if (now != before) last_turn_ms_ = now;
  if (now - last_present_ms_ >= busy_look_ms) {
    sound_.publish_clock(time_.host_pc_us());
    present_if_due();
  }
  // A PC that cannot keep up never sleeps: it still lets the browser in.
  if (now - last_turn_ms_ >= turn_interval_ms) give_browser_a_turn();
}

void WebHost::give_browser_a_turn() {
  page_yield();
  last_turn_ms_ = steady_ms();
}

void WebHost::video_mode_set(int) {
  redraw_ = true;
  full_present_ = true;
}

bool WebHost::console_output(const char* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    const char c = data[i];
    if (c == '\r') continue;
    if (c != '\n') console_line_.push_back(c);
    if (c == '\n' || console_line_.size() >= console_line_max) {
      emscripten_console_log(console_line_.c_str());
      console_line_.clear();
    }
  }
  return true;
}

void WebHost::shutdown() {
  if (!console_line_.empty()) {
    emscripten_console_log(console_line_.c_str());
    console_line_.clear();
  }
  present();
  drive_changed_ = true;
  save_drive_if_changed();
}

uint64_t WebHost::host_ms() const { return steady_ms() - started_ms_; }

bool WebHost::cursor_showing(uint64_t ms) const {
  if (!cursor_shown_by_mode()) return false;
  const uint64_t since = ms - blink_start_ms_;
  return since >= blink_for_ms || cursor_blink_on(since);
}

int WebHost::cursor_due_ms(uint64_t ms) const {
  if (!cursor_shown_by_mode()) return 0;
  const uint64_t since = ms - blink_start_ms_;
  if (since >= blink_for_ms) return 0;
  const uint64_t half = cursor_blink_period_ms / 2;
  return static_cast<int>(std::min(half - since % half, blink_for_ms - since));
}

int WebHost::present_if_due() {
  const pc::Machine& machine = pc::machine();
  const uint64_t now = host_ms();
  const bool changed = !shown_ || redraw_ || machine.vga.change_count() != presented_changes_ ||
                       machine.text.change_count() != presented_text_changes_ ||
                       cursor_showing(now) != presented_cursor_;
  if (changed) {
    if (shown_ && now < last_present_ms_ + frame_ms)
      return static_cast<int>(last_present_ms_ + frame_ms - now);
    present();
  }
  // The cursor's next change of phase is due, also right after a present (a
  // program waiting for a key waits up to a second).
  return cursor_due_ms(host_ms());
}

void WebHost::present() {
  const pc::Machine& machine = pc::machine();
  const uint64_t now = host_ms();
  // Whatever changes on the screen starts the cursor blinking again, on.
  if (!shown_ || redraw_ || machine.vga.change_count() != presented_changes_ ||
      machine.text.change_count() != presented_text_changes_)
    blink_start_ms_ = now;
  last_present_ms_ = now;
  redraw_ = false;
  shown_ = true;
  presented_changes_ = machine.vga.change_count();
  presented_text_changes_ = machine.text.change_count();
  presented_cursor_ = cursor_showing(now);
  const int width = picture_.width, height = picture_.height;
  shown_rgba_.swap(rgba_);
  render_rgba(presented_cursor_);
  if (picture_.width <= 0 || picture_.height <= 0) return;
  // Only the rows that changed go to the canvas (a blink of the cursor is a
  // few rows of one cell); all of them after a change of size or mode.
  int first = 0, rows = picture_.height;
  if (!full_present_ && picture_.width == width && picture_.height == height &&
      shown_rgba_.size() == rgba_.size())
    changed_rows(shown_rgba_, rgba_, static_cast<size_t>(width) * 4, first, rows);
  full_present_ = false;
  page_show_picture(rgba_.data(), picture_.width, picture_.height, first, rows);
}

void changed_rows(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after, size_t row_bytes,
                  int& first, int& rows) {
  const size_t count = row_bytes == 0 ? 0 : std::min(before.size(), after.size()) / row_bytes;
  auto same = [&](size_t row) {
    return std::equal(before.begin() + row * row_bytes, before.begin() + (row + 1) * row_bytes,
                      after.begin() + row * row_bytes);
  };
  size_t top = 0;
  while (top < count && same(top)) ++top;
  size_t bottom = count;
  while (bottom > top && same(bottom - 1)) --bottom;
  first = static_cast<int>(top == count ? 0 : top);
  rows = static_cast<int>(bottom - top);
}

void WebHost::render_rgba(bool with_cursor) {
  const pc::Machine& machine = pc::machine();
  pc::render_screen(machine, picture_);
  if (with_cursor) draw_text_cursor(machine, picture_);
  rgba_of(picture_, rgba_);
}

void rgba_of(const pc::Picture& picture, std::vector<uint8_t>& rgba) {
  rgba.resize(picture.rgb.size() * 4);
  uint8_t* out = rgba.data();
  for (uint32_t rgb : picture.rgb) {
    *out++ = static_cast<uint8_t>(rgb >> 16);
    *out++ = static_cast<uint8_t>(rgb >> 8);
    *out++ = static_cast<uint8_t>(rgb);
    *out++ = 0xFF;
  }
}

}  // namespace host

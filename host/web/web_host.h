// The web page host: the PC's picture on the page's canvas, the page's keys
// and disk button, the speaker through Web Audio, PC time paced by the
// browser's clock, and drive C saved in the browser's storage. The PC runs
// on the browser's only thread: where a program would block (waiting for
// a key, pacing), the host gives the browser its turn instead.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "host/front_end.h"
#include "host/live_sound.h"
#include "host/options.h"
#include "host/pc_time.h"
#include "host/script_player.h"
#include "host/web_keys.h"
#include "pc/observer.h"
#include "pc/screen_render.h"

namespace host {

class WebHost : public FrontEnd, private pc::MachineObserver {
 public:
  // Plays `script` (which must outlive the host) before the page's keys;
  // PC time paced by the browser's clock, or free-running (see
  // WebRunOptions).
  WebHost(ScriptPlayer& script, bool paced);
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // Attaches the host's own observers (sound, drive C's changes) to the
  // machine, after the runner's reset.
  void attach();

  // A key pressed on the page, kept until the program next waits for input;
  // what it is, so that the page can leave the keys the PC does not take to
  // the browser.
  PageKey key_down(std::string_view key, PageModifiers mods, bool repeat);
  // The page's next-disk button: as Ctrl+F4, or Ctrl+Shift+F4 for drive B.
  void next_disk_button(bool second_drive);

  // The speaker's next `n` samples for the page's audio output.
  void fill_sound(int16_t* out, size_t n);

  void wait_for_input(int timeout_ms) override;
  // The console's copy for the host goes to the browser's console a line
  // at a time; the screen has the text already.
  bool console_output(const char* data, size_t size) override;
  void video_mode_set(int mode) override;
  void idle() override;
  void shutdown() override;

 private:
  // Delivers the page's keys, waiting at most `timeout_ms` for one.
  void read_page_keys(int timeout_ms);
  // Passes `ms` of the browser's time while a paced script waits; keys
  // stay queued.
  void pass_time(int ms);
  // MachineObserver: files and commands that may change drive C, and the
  // speaker, which wakes the page's sound output.
  void file_opened(const std::string& op, const std::string& name) override;
  void command_run(const std::string& command) override;
  void speaker_opened(uint16_t divisor, uint64_t open_us) override;
  void speaker_closed(uint16_t divisor, uint64_t open_us, uint64_t close_us) override;
  // A disk changed: the page names the disk now in the drive.
  void disk_changed(int drive, int disk) override;

  // Whether the program has changed nothing to be seen or heard, and the
  // page has sent nothing, for a while (see read_page_keys).
  bool still(uint64_t now);
  void deliver_page_input();
  void save_drive_if_changed();
  // Presents when something changed and a frame is due; returns how many
  // ms until a present would be due: the rest of a frame, or in a text
  // mode the cursor's next blink (0 when nothing is waiting to be shown).
  int present_if_due();
  void present();
  // The picture in `rgba_`, with the text cursor when it shows.
  void render_rgba(bool with_cursor);
  bool cursor_showing(uint64_t host_ms) const;
  // How many ms until the cursor's phase changes; 0 when it no longer
  // blinks (or no text mode shows it).
  int cursor_due_ms(uint64_t host_ms) const;
  uint64_t host_ms() const;
  void give_browser_a_turn();

  ScriptPlayer& script_;
  PcTime time_;
  LiveSound sound_;
  bool attached_ = false;
  std::deque<PageKey> input_;  // the page's keys and disk button
  std::string console_line_;   // the console's text since its last line end
  bool drive_changed_ = false;
  pc::Picture picture_;
  std::vector<uint8_t> rgba_;
  std::vector<uint8_t> shown_rgba_;  // the picture presented before
  bool full_present_ = true;         // the whole picture goes to the canvas next
  bool shown_ = false;
  bool redraw_ = true;
  uint64_t presented_changes_ = 0;
  uint64_t presented_text_changes_ = 0;
  bool presented_cursor_ = false;
  uint64_t last_present_ms_ = 0;
  uint64_t blink_start_ms_ = 0;  // when the cursor began blinking, on
  uint64_t last_turn_ms_ = 0;
  uint64_t seen_changes_ = 0;
  uint64_t sound_events_ = 0;
  uint64_t seen_sound_events_ = 0;
  uint64_t last_activity_ms_ = 0;
  uint64_t started_ms_ = 0;
};

// The rows of two pictures of the same size (`row_bytes` a row) from the
// first that differs to the last: `rows` is 0 (and `first` 0) when none do.
void changed_rows(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after, size_t row_bytes,
                  int& first, int& rows);

// `picture` as 4 bytes a pixel, red, green, blue and an opaque alpha, as
// the page's canvas takes it.
void rgba_of(const pc::Picture& picture, std::vector<uint8_t>& rgba);

// The host of the program running now, for the page's calls; null between
// programs.
WebHost* running_web_host();

}  // namespace host

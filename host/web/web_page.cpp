// The page's side of the web front end, reached through small JavaScript
// glue: each call hands its arguments to the page's object (Module.page,
// set up by page.js) and returns.
#include "host/web/web_page.h"

#include <emscripten.h>

namespace {

// clang-format off
EM_JS(void, js_show_picture, (const uint8_t* rgba, int width, int height, int first, int rows), {
  Module.page.showPicture(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, first, rows);
});

// The subarray is a view of width * height * 4 bytes in the program's own memory (256,000 for
// 320x200), not a copy. write_shot frees its buffer on return, so pixels kept for later need a
// copy made during this call.
EM_JS(void, js_keep_shot, (const char* name, const uint8_t* rgba, int width, int height), {
  Module.page.keepShot(UTF8ToString(name), HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});

// Suspends the C++ stack until the page's promise settles. Page events run meanwhile, so state
// they touch may differ once this returns.
EM_ASYNC_JS(void, js_sleep, (int ms), {
  await Module.page.sleep(ms);
});

EM_ASYNC_JS(void, js_yield, (), {
  await Module.page.yieldTurn();
});

EM_JS(void, js_save_drive, (), {
  Module.page.saveDrive();
});

EM_JS(void, js_sound_wanted, (), {
  Module.page.soundWanted();
});

// UTF8ToString builds a JavaScript string of its own, so `words` need only live until the call
// returns.
EM_JS(void, js_disk_in_drive, (int drive, const char* words), {
  Module.page.diskInDrive(drive, UTF8ToString(words));
});

EM_JS(void, js_message, (const char* text), {
  Module.page.message(UTF8ToString(text));
});

EM_JS(void, js_program_ended, (int status), {
  Module.page.programEnded(status);
});
// clang-format on

}  // namespace

namespace host {

// `rgba` must hold the whole picture even when `rows` is small, since the view spans every row.
void page_show_picture(const uint8_t* rgba, int width, int height, int first, int rows) {
  js_show_picture(rgba, width, height, first, rows);
}

void page_keep_shot(const std::string& name, const uint8_t* rgba, int width, int height) {
  js_keep_shot(name.c_str(), rgba, width, height);
}

// A negative wait becomes 0 and still goes through the await.
void page_sleep(int ms) { js_sleep(ms < 0 ? 0 : ms); }

void page_yield() { js_yield(); }

void page_save_drive() { js_save_drive(); }

void page_sound_wanted() { js_sound_wanted(); }

void page_disk_in_drive(int drive, const std::string& words) { js_disk_in_drive(drive, words.c_str()); }

void page_message(const std::string& text) { js_message(text.c_str()); }

void page_program_ended(int status) { js_program_ended(status); }

}  // namespace host

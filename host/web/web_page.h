// What the web front end asks of its page (host/web/page.js): showing the
// picture, keeping script shots, sleeping until input or a time, yielding
// to the browser, saving drive C, and word of messages and the end.
#pragma once
#include <cstdint>
#include <string>

namespace host {

// Shows `rgba` (width x height pixels, 4 bytes each) on the page's canvas,
// where only its `rows` rows from `first` on differ from the picture shown
// before (all of them when the size changed).
void page_show_picture(const uint8_t* rgba, int width, int height, int first, int rows);
// Keeps the picture `rgba` as the script's shot `name`.
void page_keep_shot(const std::string& name, const uint8_t* rgba, int width, int height);
// Gives the browser its turn for up to `ms` milliseconds; returns sooner
// when the page has input for the program.
void page_sleep(int ms);
// Gives the browser a turn and comes back as soon as it has had it.
void page_yield();
// Asks the page to save drive C in the browser's storage (it does so in the
// background; a failure is shown on the page).
void page_save_drive();
// The speaker sounds: the page's sound output, resting after a silence,
// starts again.
void page_sound_wanted();
// The disk now in floppy drive `drive` (0 A, 1 B), in words
// ("A: DISK2, 2 of 2", "A: empty"), shown beside the next-disk button.
void page_disk_in_drive(int drive, const std::string& words);
// A message for the user, shown on the page.
void page_message(const std::string& text);
// The program ended with `status`.
void page_program_ended(int status);

}  // namespace host

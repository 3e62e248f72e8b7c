// The numbers of the stored frame format and of the frame display entry:
// the header's layout, the tags, the frame kinds, the control bytes of the
// planes, the function codes and the status values. Named once for the
// module, the frame tool, the fuzz target and the tests.
#pragma once
#include <cstdint>

namespace frame {

// Header of a frame: two header words, the tag count, then the tags, each a
// word tag number followed by a word value. Byte offsets.
constexpr uint32_t header_word0_at = 0;
constexpr uint32_t header_word1_at = 2;
constexpr uint32_t tag_count_at = 4;
constexpr uint32_t tags_at = 6;
constexpr uint32_t tag_bytes = 4;
// Delta frame: its own tag count, then its tags or its data.
constexpr uint32_t delta_tag_count_at = 0;
constexpr uint32_t delta_tags_at = 2;

// Tag numbers. A number below tag_mode stops the parse; one above
// tag_palette is passed over as a single word.
constexpr uint16_t tag_mode = 0x100;         // mode record number (low byte)
constexpr uint16_t tag_planes = 0x101;       // planes stored
constexpr uint16_t tag_first_plane = 0x102;  // first stored plane, 0 to 3
constexpr uint16_t tag_kind = 0x103;         // kind_full or kind_delta
constexpr uint16_t tag_plane_data = 0x104;   // offset of a full frame's planes
constexpr uint16_t tag_palette = 0x105;      // offset of the palette
constexpr int tag_kinds = 6;

constexpr uint16_t kind_full = 0;
constexpr uint16_t kind_delta = 1;

// The palette: red, green and blue (0 to 63) of colours 0 to 15.
constexpr int colours = 16;
constexpr uint32_t palette_bytes = 3 * colours;

// Mode record numbers of the module's mode table.
constexpr uint16_t mode_640x350 = 0;
constexpr uint16_t mode_640x480 = 1;
constexpr int mode_records = 2;
// The pictures of the two mode records: 640 pixels (80 bytes) a line, 350
// or 480 lines, one bit per pixel in each plane.
constexpr int picture_width = 640;
constexpr int bytes_per_line = picture_width / 8;
constexpr int lines_of_mode[mode_records] = {350, 480};
constexpr uint8_t video_mode_of[mode_records] = {0x10, 0x12};
// The bytes of zeros the clear writes in each mode: 32 KiB in 640x350,
// which covers its 28,000-byte planes, and exactly a plane in 640x480.
constexpr uint16_t clear_bytes_of_mode[mode_records] = {32768, 38400};
// The largest plane of any mode record.
constexpr uint32_t largest_plane = bytes_per_line * lines_of_mode[mode_640x480];

constexpr int planes = 4;

// Control bytes of a full-frame plane, and of a delta plane's changes:
// 1 to 127 literal bytes follow (0 stands for 256); above 0x80 one value
// byte follows, repeated (control - 0x80) times; 0x80 does nothing.
constexpr uint8_t control_nothing = 0x80;
constexpr int longest_run = 0x7F;
constexpr int longest_short_literal = 0x7F;
constexpr int long_literal = 256;  // control byte 0

// Skip bytes of a delta plane: below 0x80 that many bytes are left alone;
// from 0x80 on, (s - 0x80) blocks of 128 (0x80 itself: 256 blocks) and a
// second byte of 0 to 255 more.
constexpr uint8_t skip_blocks = 0x80;
constexpr int longest_short_skip = 0x7F;
constexpr uint32_t skip_block_bytes = 128;
constexpr int most_skip_blocks = 256;
constexpr int longest_skip_rest = 0xFF;

// Function codes of frame_display.
constexpr uint16_t query_header_word0 = 0;
constexpr uint16_t query_header_word1 = 1;
constexpr uint16_t query_mode = 2;
constexpr uint16_t query_planes = 3;
constexpr uint16_t query_first_plane = 4;
constexpr uint16_t query_kind = 5;
constexpr uint16_t query_plane_data = 6;
constexpr uint16_t query_has_palette = 7;
constexpr uint16_t query_palette = 8;
constexpr uint16_t query_plane_size = 9;
constexpr uint16_t code_set_mode = 16;
constexpr uint16_t code_clear = 17;
constexpr uint16_t code_reset_write = 18;
constexpr uint16_t code_load_palette = 19;
constexpr uint16_t code_first_draw = 32;  // below it every code parses the header
constexpr uint16_t code_draw_replace = 32;
constexpr uint16_t code_draw_and = 33;
constexpr uint16_t code_draw_or = 34;
constexpr uint16_t code_draw_xor = 35;

// Status values.
constexpr uint16_t status_ok = 0;
constexpr uint16_t status_no_tags = 1;
constexpr uint16_t status_bad_tag = 2;
constexpr uint16_t status_refused = 99;

}  // namespace frame

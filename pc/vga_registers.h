// The VGA's ports, register indices and register values, named once for the
// emulated VGA, its BIOS, the graphics library, the programs and the tests.
#pragma once
#include <cstdint>

namespace vga {

// Ports.
constexpr uint16_t attribute_port = 0x3C0;  // index and data, by flip-flop
constexpr uint16_t attribute_read_port = 0x3C1;
constexpr uint16_t misc_output_port = 0x3C2;
constexpr uint16_t sequencer_index_port = 0x3C4;
constexpr uint16_t sequencer_data_port = 0x3C5;
constexpr uint16_t pel_mask_port = 0x3C6;
constexpr uint16_t dac_read_index_port = 0x3C7;  // read: the DAC state
constexpr uint16_t dac_write_index_port = 0x3C8;
constexpr uint16_t dac_data_port = 0x3C9;
constexpr uint16_t graphics_index_port = 0x3CE;
constexpr uint16_t graphics_data_port = 0x3CF;
constexpr uint16_t input_status_1_port = 0x3DA;

// Sequencer registers.
constexpr uint8_t seq_reset = 0;
constexpr uint8_t seq_clocking_mode = 1;
constexpr uint8_t seq_map_mask = 2;
constexpr uint8_t seq_character_map = 3;
constexpr uint8_t seq_memory_mode = 4;
constexpr uint8_t seq_memory_mode_chain4 = 0x08;

// Graphics controller registers.
constexpr uint8_t gc_set_reset = 0;
constexpr uint8_t gc_enable_set_reset = 1;
constexpr uint8_t gc_colour_compare = 2;
constexpr uint8_t gc_data_rotate = 3;  // bits 0-2 rotate count, 3-4 function
constexpr uint8_t gc_read_map = 4;
constexpr uint8_t gc_mode = 5;  // bits 0-1 write mode, bit 3 read mode
constexpr uint8_t gc_misc = 6;
constexpr uint8_t gc_colour_dont_care = 7;
constexpr uint8_t gc_bit_mask = 8;
// Bits of the mode register.
constexpr uint8_t gc_mode_write_mode = 0x03;
constexpr uint8_t gc_mode_read_compare = 0x08;  // read mode 1
constexpr uint8_t gc_mode_256_colour = 0x40;    // shift register for 256 colours

// Map mask and bit mask values that enable everything: all four planes,
// all eight pixels of a byte.
constexpr uint8_t all_planes = 0x0F;
constexpr uint8_t all_pixels = 0xFF;

// Logic functions of the data rotate register (rotate count 0).
constexpr uint8_t function_replace = 0x00;
constexpr uint8_t function_and = 0x08;
constexpr uint8_t function_or = 0x10;
constexpr uint8_t function_xor = 0x18;

// Attribute controller registers after the sixteen palette registers.
constexpr uint8_t attr_palette_count = 16;
constexpr uint8_t attr_mode_control = 0x10;
constexpr uint8_t attr_overscan = 0x11;
constexpr uint8_t attr_colour_plane_enable = 0x12;
constexpr uint8_t attr_horizontal_pel = 0x13;
constexpr uint8_t attr_colour_select = 0x14;
constexpr uint8_t attr_register_count = 21;
// Bit 7 of the mode control register: palette bits 4 and 5 come from the
// colour select register.
constexpr uint8_t attr_mode_p54_select = 0x80;
// Bit 5 of an index written to the attribute port: the display reads the
// palette again (cleared while the palette is programmed).
constexpr uint8_t attr_palette_address_source = 0x20;

// Input status 1.
constexpr uint8_t status_display_disabled = 0x01;
constexpr uint8_t status_vertical_retrace = 0x08;
// The most scan lines a frame of any mode has (525 in the 480-line modes),
// so that a wait for the vertical retrace can tell that a whole frame went
// by without one.
constexpr int most_lines_per_frame = 525;

// The video memory window of the planar and 256-colour modes, and that of
// the colour text modes.
constexpr uint16_t video_paragraph = 0xA000;
constexpr uint16_t text_paragraph = 0xB800;

}  // namespace vga

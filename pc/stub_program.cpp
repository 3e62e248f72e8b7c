// The stub programs' bytes: a two-paragraph MZ header, then code that
// prints the line with DOS function 09h and ends with function 4Ch, the
// line ended by CR LF and '$', and a mark that names the program.
#include "pc/stub_program.h"

#include <cstdint>

namespace pc {
namespace {

constexpr size_t header_bytes = 32;
constexpr uint16_t header_paragraphs = header_bytes / 16;
constexpr size_t page_bytes = 512;
// The stack's room after the image, in paragraphs, and its top.
constexpr uint16_t stack_paragraphs = 0x20;
constexpr uint16_t stack_top = stack_paragraphs * 16;
// Where the relocation table would start: right after the fixed fields.
constexpr uint16_t relocation_offset = 0x1C;

// push cs; pop ds; mov dx, line; mov ah, 9; int 21h; mov ax, 4C01h; int 21h
constexpr uint8_t code[] = {0x0E, 0x1F, 0xBA, 0x0E, 0x00, 0xB4, 0x09, 0xCD, 0x21, 0xB8, stub_program_status,
                            0x4C, 0xCD, 0x21};
constexpr const char* line_end = "\r\n$";
// Follows the line: the program the stub stands for, ended by a 0 byte.
constexpr const char* mark = "REELSMITH PC:";
constexpr size_t max_name_chars = 8;

void put16(std::string& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

bool valid_name(const std::string& name) {
  if (name.empty() || name.size() > max_name_chars) return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

bool valid_line(const std::string& line) {
  for (unsigned char c : line)
    if (c < 32 || c == '$' || c == 0x7F) return false;
  return true;
}

}  // namespace

std::string stub_program_bytes(const StubProgram& stub) {
  if (!valid_name(stub.name) || !valid_line(stub.line)) return {};
  std::string body(reinterpret_cast<const char*>(code), sizeof code);
  body += stub.line + line_end;
  body += '\0';
  body += std::string(mark) + stub.name;
  body += '\0';
  const size_t size = header_bytes + body.size();
  if (size > stub_program_max_bytes) return {};

  std::string bytes(header_bytes, '\0');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  put16(bytes, 2, static_cast<uint16_t>(size % page_bytes));
  put16(bytes, 4, static_cast<uint16_t>((size + page_bytes - 1) / page_bytes));
  put16(bytes, 6, 0);  // no relocations
  put16(bytes, 8, header_paragraphs);
  put16(bytes, 10, stack_paragraphs);  // the least memory after the image
  put16(bytes, 12, stack_paragraphs);  // and the most
  // The stack starts after the image, SS relative to the image's start.
  put16(bytes, 14, static_cast<uint16_t>((body.size() + 15) / 16));
  put16(bytes, 16, stack_top);
  put16(bytes, 18, 0);  // checksum, unused
  put16(bytes, 20, 0);  // IP
  put16(bytes, 22, 0);  // CS
  put16(bytes, 24, relocation_offset);
  put16(bytes, 26, 0);  // not an overlay
  return bytes + body;
}

bool recognise_stub_program(const std::string& bytes, StubProgram& stub) {
  const size_t line_start = header_bytes + sizeof code;
  if (bytes.size() > stub_program_max_bytes || bytes.size() < line_start) return false;
  const size_t dollar = bytes.find('$', line_start);
  if (dollar == std::string::npos || dollar < line_start + 2) return false;
  const size_t name_start = dollar + 2 + std::string(mark).size();
  if (name_start >= bytes.size()) return false;
  StubProgram found;
  found.line = bytes.substr(line_start, dollar - 2 - line_start);
  found.name = bytes.substr(name_start, bytes.size() - 1 - name_start);
  // Only the very bytes such a stub has are one.
  if (stub_program_bytes(found) != bytes) return false;
  stub = found;
  return true;
}

}  // namespace pc

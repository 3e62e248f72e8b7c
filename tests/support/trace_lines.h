// Reading a program's trace file, one flat JSON object a line: the text or
// number of one field, and the events of one kind.
#pragma once
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace support {

// The text of "key":"..." in `line`, escapes undone; empty when absent.
inline std::string text_field(const std::string& line, const std::string& key) {
  const std::string mark = "\"" + key + "\":\"";
  const size_t at = line.find(mark);
  if (at == std::string::npos) return {};
  std::string value;
  for (size_t i = at + mark.size(); i < line.size() && line[i] != '"'; ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    value += line[i];
  }
  return value;
}

// The integer after "key": in `line`; `missing` when absent.
inline long number_field(const std::string& line, const std::string& key, long missing = 0) {
  const std::string mark = "\"" + key + "\":";
  const size_t at = line.find(mark);
  if (at == std::string::npos) return missing;
  return std::strtol(line.c_str() + at + mark.size(), nullptr, 10);
}

// Every line of the file at `path`; none when it cannot be read.
inline std::vector<std::string> read_lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The events whose `ev` is `ev`, in order.
template <typename Event>
std::vector<Event> events_of(const std::vector<Event>& events, const std::string& ev) {
  std::vector<Event> out;
  for (const Event& e : events)
    if (e.ev == ev) out.push_back(e);
  return out;
}

}  // namespace support

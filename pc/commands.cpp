// What the interpreter's commands share: console output, messages, words,
// drives, names with patterns, and the key questions.
#include "pc/commands.h"

#include <cctype>
#include <cstring>

#include "pc/command_texts.h"
#include "pc/dos_case.h"
#include "pc/dos_console.h"
#include "pc/dos_stdio.h"
#include "pc/machine.h"

namespace pc {

void Output::text(const std::string& text) { bytes(text.data(), text.size()); }

// Without a file the output is dropped, which is how a default Output goes nowhere. The size
// rules, not a closing zero, so zero bytes in the data are written too.
void Output::bytes(const char* data, size_t size) {
  if (file_ && size > 0) std::fwrite(data, 1, size, file_);
}

void complain(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::fputc('\n', stdout);
}

std::string formatted(const char* format, const std::string& text) {
  // Enough for a format with a single %s, whose own two characters are counted as well: "File not
  // found - %s" with "A.TXT" gets 19 + 5 + 1 = 25 bytes and needs 23.
  std::vector<char> buffer(text.size() + std::strlen(format) + 1);
  std::snprintf(buffer.data(), buffer.size(), format, text.c_str());
  return buffer.data();
}

std::string formatted(const char* format, int number) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, number);
  return buffer;
}

bool is_delimiter(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '='; }

// Runs of delimiters make no empty words, and a slash ends the word before it: "A.TXT,B.TXT/W/P"
// gives "A.TXT", "B.TXT", "/W" and "/P".
std::vector<std::string> split_words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (is_delimiter(c)) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else if (c == '/') {
      if (!word.empty()) words.push_back(word);
      word.assign(1, '/');
    } else {
      word += c;
    }
  }
  // The last word has no delimiter after it to store it.
  if (!word.empty()) words.push_back(word);
  return words;
}

DosDrives& drives() { return machine().dos.drives; }

char drive_of(const std::string& name) {
  // The cast matters: isalpha is undefined for negative char values, which characters above 127
  // can have.
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
    return dos_upper(name[0]);
  return drives().current();
}

std::string missing_drive_message(char drive) {
  // Compares upper-case letters only, so a typed letter has to come through drive_of or be raised
  // first.
  if (drive != 'A' && drive != 'B') return text::invalid_drive;
  char message[64];
  std::snprintf(message, sizeof message, text::not_ready_format, drive);
  return message;
}

std::string write_protect_message(char drive) {
  char message[64];
  std::snprintf(message, sizeof message, text::write_protect_format, drive);
  return message;
}

std::string dos_path_text(const DosLocation& location) {
  std::string path = std::string(1, location.drive) + ":";
  // Only the root needs a backslash of its own, "C:\"; otherwise each component brings the one
  // before it.
  if (location.components.empty()) path += '\\';
  for (const std::string& c : location.components) path += '\\' + c;
  return dos_upper(path);
}

DosPattern split_pattern(const std::string& name) {
  // The separator stays with the directory, so the two parts joined give the name again: "A:*.TXT"
  // becomes "A:" and "*.TXT". A name ending in a separator has an empty pattern.
  const size_t cut = name.find_last_of("\\/:");
  if (cut == std::string::npos) return {"", name};
  return {name.substr(0, cut + 1), name.substr(cut + 1)};
}

void wait_for_any_key() {
  const int key = getch();  // Ctrl-C ends the command there
  if (key == 0) getch();    // the second byte of an extended key
}

bool ask_yes_no(const char* question, bool typed_line) {
  for (;;) {
    std::fputs(question, stdout);
    char answer = 0;
    if (typed_line) {
      const std::string line = read_console_line();
      // An empty line counts as no answer, and the question comes again.
      answer = line.empty() ? 0 : dos_upper(line[0]);
    } else {
      const int key = getch();
      // The second byte of an extended key is taken out here, or the next round would read it as
      // an answer.
      if (key == 0) getch();
      answer = key == 0 ? 0 : dos_upper(static_cast<char>(key));
      if (answer == 'Y' || answer == 'N') std::fputc(key, stdout);
      std::fputs("\n", stdout);
    }
    if (answer == 'Y' || answer == 'N') return answer == 'Y';
  }
}

}  // namespace pc

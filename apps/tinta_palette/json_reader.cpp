// JSON by recursive descent over the bytes, with the line kept for messages.
#include "apps/tinta_palette/json_reader.h"

#include <cstdlib>

#include "host/json_escape.h"
#include "pc/code_page_437.h"

namespace tinta_palette {
namespace {

// Turns JSON text into a tree of JsonValue with a single cursor that moves forward through the
// bytes. parse_json runs a Parser, whose parse looks at the first character of a value and hands
// over to object, array, string or number; object and array call parse again for what they hold.
// Each of these four starts with the cursor on its first character and, on success, leaves it just
// past its last. A failure stores its message and returns false through the callers, so the line
// count stays where it happened.
constexpr int deepest = 64;

class Parser {
 public:
  Parser(const std::string& text, size_t most_values) : text_(text), values_left_(most_values) {}

  bool document(JsonValue& value) {
    if (!parse(value, 0)) return false;
    skip_blanks();
    if (at_ < text_.size()) return fail("something after the JSON value");
    return true;
  }
  int line() const { return line_; }
  const std::string& error() const { return error_; }

 private:
  bool fail(const std::string& what) {
    // The first message wins, as it is the one nearest the fault.
    if (error_.empty()) error_ = what;
    return false;
  }
  void skip_blanks() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      // Lines are counted only here: a raw line feed inside a string is refused, so no other step
      // can pass one.
      if (c == '\n')
        ++line_;
      else if (c != ' ' && c != '\t' && c != '\r')
        break;
      ++at_;
    }
  }
  bool take(const char* word) {
    size_t n = 0;
    while (word[n]) ++n;
    // What follows the word is not looked at: in "[truex]" the x is refused by comma_or_end, and
    // at the top level by document.
    if (text_.compare(at_, n, word) != 0) return false;
    at_ += n;
    return true;
  }

  bool parse(JsonValue& value, int depth) {
    // The outermost value has depth 0, so depths up to 64 pass; the limit bounds the recursion and
    // with it the stack.
    if (depth > deepest) return fail("nested too deeply");
    // Tested before the value is read: with a limit of 3, "[1,2,3]" uses one for the array and two
    // for items, and stops at the 3.
    if (values_left_ == 0) return fail("more values than a palette file holds");
    --values_left_;
    skip_blanks();
    if (at_ >= text_.size()) return fail("the text ends where a value should be");
    const char c = text_[at_];
    if (c == '{') return object(value, depth);
    if (c == '[') return array(value, depth);
    if (c == '"') {
      value.type = JsonValue::Type::string;
      return string(value.text);
    }
    if (take("true")) {
      value.type = JsonValue::Type::boolean;
      value.boolean = true;
      return true;
    }
    if (take("false")) {
      value.type = JsonValue::Type::boolean;
      return true;
    }
    // A fresh JsonValue is already null, as it is already false for the case above, so callers
    // must pass in an unused one.
    if (take("null")) return true;
    return number(value);
  }

  bool object(JsonValue& value, int depth) {
    value.type = JsonValue::Type::object;
    ++at_;
    skip_blanks();
    if (at_ < text_.size() && text_[at_] == '}') {
      ++at_;
      return true;
    }
    for (;;) {
      skip_blanks();
      if (at_ >= text_.size() || text_[at_] != '"') return fail("a member name in quotes was expected");
      std::string key;
      if (!string(key)) return false;
      skip_blanks();
      if (at_ >= text_.size() || text_[at_] != ':') return fail("a colon after the member name was expected");
      ++at_;
      JsonValue member;
      if (!parse(member, depth + 1)) return false;
      // Repeated names are all kept, in the order of the text.
      value.members.push_back({std::move(key), std::move(member)});
      bool more = false;
      if (!comma_or_end('}', more)) return false;
      if (!more) return true;
    }
  }

  bool array(JsonValue& value, int depth) {
    value.type = JsonValue::Type::array;
    ++at_;
    skip_blanks();
    if (at_ < text_.size() && text_[at_] == ']') {
      ++at_;
      return true;
    }
    for (;;) {
      JsonValue item;
      // No check for the closing bracket after a comma, so "[1,]" fails in number with "a value
      // was expected".
      if (!parse(item, depth + 1)) return false;
      value.items.push_back(std::move(item));
      bool more = false;
      if (!comma_or_end(']', more)) return false;
      if (!more) return true;
    }
  }

  // After a member or an item: a comma (`more`), or `close` that ends the
  // object or array; false for anything else.
  bool comma_or_end(char close, bool& more) {
    skip_blanks();
    // The end of the text becomes 0, which matches neither character and so takes the failure
    // below.
    const char c = at_ < text_.size() ? text_[at_] : 0;
    if (c != ',' && c != close) return fail(std::string("a comma or ") + close + " was expected");
    ++at_;
    more = c == ',';
    return true;
  }

  bool string(std::string& out) {
    ++at_;
    for (;;) {
      if (at_ >= text_.size()) return fail("a string that does not end");
      // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as less than 0x20.
      const unsigned char c = static_cast<unsigned char>(text_[at_++]);
      if (c == '"') return true;
      if (c < 0x20) return fail("a control character inside a string");
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      // The escaped character, kept as UTF-8.
      char32_t cp = 0;
      if (const char* problem = host::read_json_escape(text_, at_, cp)) return fail(problem);
      pc::append_utf8(out, cp);
    }
  }

  bool number(JsonValue& value) {
    const size_t start = at_;
    auto digits = [&] {
      const size_t from = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
      return at_ > from;
    };
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    if (!digits()) return fail("a value was expected");
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (!digits()) return fail("a number with nothing after its point");
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!digits()) return fail("a number with nothing after its exponent");
    }
    value.type = JsonValue::Type::number;
    // The scan above has fixed the extent first, because strtod by itself would also take
    // hexadecimal, "inf" and leading blanks.
    value.number = std::strtod(text_.substr(start, at_ - start).c_str(), nullptr);
    return true;
  }

  // Held by reference, so the text must outlive the parser.
  const std::string& text_;
  size_t values_left_;
  size_t at_ = 0;
  int line_ = 1;
  std::string error_;
};

}  // namespace

// The first member wins when a name is repeated. The pointer leads into `members` and holds only
// while that vector is unchanged.
const JsonValue* JsonValue::member(const std::string& key) const {
  for (const JsonMember& m : members)
    if (m.key == key) return &m.value;
  return nullptr;
}

bool parse_json(const std::string& text, JsonValue& value, int& error_line, std::string& error,
                size_t most_values) {
  Parser parser(text, most_values);
  // Clears what an earlier use left, since parsing sets only the fields it finds. After a failure
  // `value` may hold the part read so far.
  value = JsonValue{};
  if (parser.document(value)) return true;
  error_line = parser.line();
  error = parser.error();
  return false;
}

}  // namespace tinta_palette

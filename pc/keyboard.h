// The keyboard buffer with type-ahead, holding the bytes DOS delivers: an
// ordinary key is its character code, an extended key 0 then its scan code.
#pragma once
#include <cstdint>
#include <deque>

namespace pc {

class Keyboard {
 public:
  void reset() {
    bytes_.clear();
    scan_code_next = false;
  }
  void push_char(uint8_t code) { bytes_.push_back(code); }
  void push_extended(uint8_t scan) {
    bytes_.push_back(0);
    bytes_.push_back(scan);
  }
  bool has_byte() const { return !bytes_.empty(); }
  uint8_t peek() const { return bytes_.front(); }
  uint8_t take() {
    uint8_t b = bytes_.front();
    bytes_.pop_front();
    return b;
  }
  size_t size() const { return bytes_.size(); }

  // DOS's console input state: set while the 0 of an extended key has been
  // taken and its scan code is the next byte to take.
  bool scan_code_next = false;

 private:
  std::deque<uint8_t> bytes_;
};

}  // namespace pc

// What the emulated PC reports to whoever records or shows it (the trace,
// the WAV writer, a window). Every method has an empty default.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

class MachineObserver {
 public:
  virtual ~MachineObserver() = default;
  virtual void mode_set(int /*mode*/) {}
  virtual void palette_written(int /*reg*/, int /*value*/) {}
  virtual void dac_written(int /*reg*/, int /*r*/, int /*g*/, int /*b*/) {}
  // The speaker sounded at 1,193,182 / divisor Hz from open_us to close_us
  // on the machine's fine clock.
  virtual void speaker_opened(uint16_t /*divisor*/, uint64_t /*open_us*/) {}
  virtual void speaker_closed(uint16_t /*divisor*/, uint64_t /*open_us*/, uint64_t /*close_us*/) {}
  // A key the program took from the keyboard.
  virtual void key_taken(int /*code*/, bool /*extended*/) {}
  // op: "open", "create" or "replace"; name as the program gave it.
  virtual void file_opened(const std::string& /*op*/, const std::string& /*name*/) {}
  virtual void command_run(const std::string& /*command*/) {}
  // The user changed the disk in floppy drive `drive` (0 A, 1 B): `disk` is
  // the number of the disk now in it, counted from 1; 0 when it is empty.
  virtual void disk_changed(int /*drive*/, int /*disk*/) {}
  virtual void program_exit(int /*status*/) {}
};

// The observers attached to one machine, called in the order attached.
class Observers {
 public:
  void attach(MachineObserver* o) { list_.push_back(o); }
  // Removes `o` wherever it was attached (an observer that goes away first).
  void detach(MachineObserver* o) { std::erase(list_, o); }
  void clear() { list_.clear(); }
  template <typename F>
  void each(F&& f) {
    for (MachineObserver* o : list_) f(*o);
  }

 private:
  std::vector<MachineObserver*> list_;
};

}  // namespace pc

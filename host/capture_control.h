// What the key script's captures are started and stopped on, and what a
// front end keeps showing them: the captures of capture.h, where a front
// end has them (the web page's has none).
#pragma once
#include <string>

namespace host {

class CaptureControl {
 public:
  virtual ~CaptureControl() = default;
  // Each says in `said` what was written where, or gives a message in
  // `error`.
  virtual bool picture(std::string& said, std::string& error) = 0;
  virtual bool start(std::string& said, std::string& error) = 0;
  virtual bool stop(std::string& said, std::string& error) = 0;
  virtual bool recording() const = 0;
  // The path of the recording under way ("" when none).
  virtual const std::string& recording_path() const = 0;
  // The picture as it is now joins a recording under way when it has
  // changed (`waiting`: the program waits for input).
  virtual void look(bool waiting) = 0;
};

}  // namespace host

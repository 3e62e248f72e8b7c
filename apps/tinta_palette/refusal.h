// The tool's one way to refuse: a message that main prints as one line on
// standard error before it ends with status 2, having written nothing.
#pragma once
#include <string>

namespace tinta_palette {

struct Refusal {
  std::string message;
};

constexpr int refused_status = 2;

}  // namespace tinta_palette

// What the command interpreter keeps between commands: the exit status of
// the last program (ERRORLEVEL), whether commands are echoed, whether EXIT
// was given, and the batch files running.
#pragma once
#include <string>
#include <vector>

namespace pc {

// A batch file running: where it is, how far it has been read, and its
// parameters %0 to %9.
struct BatchRun {
  std::string name;  // the DOS name it was found under
  long offset = 0;   // where its next line starts
  std::vector<std::string> params;
};

struct CommandState {
  int errorlevel = 0;
  bool echo = true;
  bool exit_requested = false;
  // CLS leaves the prompt at the top of the cleared screen, with no empty
  // line before it.
  bool screen_cleared = false;
  // The batch files running, the one whose lines are read last; a batch
  // file that CALL starts goes on top, one that another names without CALL
  // takes that one's place.
  std::vector<BatchRun> batches;
  // Batch files started since the line being run was typed (or given to
  // system()), which bounds a batch file that starts itself.
  int batch_starts = 0;
  // Set when a batch file named another one without CALL: the running one
  // ends and that one goes on in its place.
  bool chain = false;
  BatchRun chained;
};

}  // namespace pc

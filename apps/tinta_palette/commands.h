// The tool's subcommands, each given its parsed command line. They print
// their results on standard output and return the exit status (0, or 1 for
// a check that found problems); a Refusal ends them with nothing written.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tinta_palette {

struct Arguments {
  std::string command;
  std::vector<std::string> files;  // the positional arguments, in order
  int32_t record = 0;              // --record N, from 1; 0 when not given
  std::string name;                // --name DESC (UTF-8 as typed)
  bool has_name = false;
  std::string format;              // --format FMT
  std::string output;              // -o OUT
  std::string into;                // --into LIB
  std::string registers = "1-14";  // --registers
  bool registers_given = false;
  std::string take;  // --take FIRST-LAST
  std::string pick;  // --pick N
};

int run_list(const Arguments& args);
int run_check(const Arguments& args);
int run_export(const Arguments& args);
int run_import(const Arguments& args);
int run_preview(const Arguments& args);

struct Record;
// The index of the record --record or --name picks, `none` when neither is
// given; a Refusal when there is no such record.
size_t choose_record_from(const std::vector<Record>& records, const Arguments& args, size_t none);

// The descriptor TINTA's text entry field would give for `name` (UTF-8):
// code page 437, letters in upper case; a Refusal when a record can not
// hold it.
std::string descriptor_of(const std::string& name);

}  // namespace tinta_palette

// Where the window's captures go: the folder --capture-dir names, or
// "reelsmith" in the user's pictures folder (XDG_PICTURES_DIR, from the
// environment or the user-dirs file, else ~/Pictures); and names for the
// files in it that take no other file's place.
#pragma once
#include <string>
#include <vector>

namespace host {

// The pictures folder's "reelsmith"; "" when not even HOME is set.
std::string default_capture_folder();

// Makes `folder` when it is missing: with the folders above it for the
// default one, only when its parent is there for one the user gave. False
// with a message.
bool ready_capture_folder(const std::string& folder, bool given, std::string& error);

// FOLDER/PROGRAM-YYYYMMDD-HHMMSS (the host's local time now), with -2, -3,
// ... after it when a file of that name with one of `endings` is there.
std::string capture_stem(const std::string& folder, const std::string& program,
                         const std::vector<std::string>& endings);

}  // namespace host

// The content checker: reads a data folder the way the game does and lists every problem a
// content author should fix.
#pragma once

#include <cstdio>
#include <string>

#include "report.h"

namespace check {

// vantorel-check and its tests: checks the game data in folder (the working folder is
// restored after), adding each problem to report. False, with the reason in error, when the
// folder cannot be entered or the headless devices cannot be opened: then nothing was checked.
// With only (an identity file's path in the folder), that character alone (see checkCharacters).
bool CheckGameData(const std::string& folder, Report& report, std::string& error,
                   const std::string& only = "");

// Where vantorel-check's argument leads: the data folder holding it (the nearest folder upward
// with a "clist.cfg") and, for a character's folder or identity file, that identity file as the
// roster names it. False, with the reason, when it is neither a data folder nor a character of
// one.
bool FindCheckTarget(const std::string& argument, std::string& folder, std::string& only,
                     std::string& error);

// vantorel-check's whole run: the arguments ([data folder, character folder or identity file],
// "." when none), the problem lines on out (each file named from where the checker runs) and a
// summary on err. Gives the exit status: 0 clean, 1 problems found, 2 bad arguments or a path
// that cannot be checked.
int RunChecker(int argc, const char* const* argv, FILE* out, FILE* err);

}  // namespace check

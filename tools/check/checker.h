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
bool CheckGameData(const std::string& folder, Report& report, std::string& error);

// vantorel-check's whole run: the arguments ([folder], "." when none), the problem lines on out
// and a summary on err. Gives the exit status: 0 clean, 1 problems found, 2 bad arguments or a
// folder that cannot be checked.
int RunChecker(int argc, const char* const* argv, FILE* out, FILE* err);

}  // namespace check

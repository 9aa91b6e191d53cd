// What every fuzz target shares: a private working folder with the headless backend, the
// keyboard acquired (readers stop when it fails), the display open for readers that make
// surfaces, and the error log swallowed so a long run does not grow a file. The process works
// in that folder from its first input on: give libFuzzer absolute corpus paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Sets everything up once per process; later calls do nothing.
void prepare();
// Writes the input to path (relative to the working folder) and gives the path back.
const char* writeInput(const char* path, const uint8_t* data, size_t size);

}  // namespace fuzz

// Key names as the keyboard codes are known by (ESCAPE, RETURN, NUMPAD1, PRIOR...): for key
// scripts and for showing a binding.
#pragma once

#include <cstdint>
#include <string_view>

// The code of a key name (case-insensitive), or -1 when there is no such key.
int32_t KeyCodeFromName(std::string_view name);
// The name of a code, or nullptr when the code has no name.
const char* KeyNameFromCode(uint8_t code);

// The animation rows a fighter's update starts by number, and what each is for: the names the
// content checker and the kit's notes give them.
#pragma once

#include <cstdint>

struct ReservedRow {
  int32_t row;
  const char* use;
};

// Row 27 is used only when defined, row 298 only by a fighter with a timed form (neither is
// listed); rows 200 to 225 are the reactions.
constexpr ReservedRow kReservedRows[] = {
    {0, "entrance"},
    {1, "stance"},
    {2, "walk forward"},
    {3, "walk back"},
    {4, "crouch"},
    {5, "jump up"},
    {6, "jump forward"},
    {7, "jump back"},
    {8, "flight stance"},
    {9, "fly up"},
    {10, "fly down"},
    {11, "fly forward"},
    {12, "fly back"},
    {13, "travel forward"},
    {14, "travel back"},
    {15, "punch"},
    {16, "kick"},
    {17, "ki shot"},
    {18, "ki power-up below 100"},
    {19, "ki power-up below 200"},
    {20, "ki power-up from 200"},
    {21, "crouching punch"},
    {22, "crouching kick"},
    {23, "jump punch"},
    {24, "jump kick"},
    {30, "guard standing"},
    {31, "guard crouching"},
    {32, "guard standing hit"},
    {33, "guard crouching hit"},
    {300, "knocked out"},
};

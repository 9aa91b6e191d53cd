// Checks of the roster and of every character's files in every form.
#pragma once

#include <string>
#include <vector>

#include "files.h"

namespace check {

// The checker: reads "clist.cfg" and checks each character it lists; gives the characters'
// names (for the font checks) in roster order.
std::vector<std::string> checkCharacters(Context& ctx);

}  // namespace check

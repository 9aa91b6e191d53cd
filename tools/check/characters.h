// Checks of the roster and of every character's files in every form.
#pragma once

#include <string>
#include <vector>

#include "files.h"

namespace check {

// The checker: reads "clist.cfg" and checks each character it lists; gives the characters'
// names (for the font checks) in roster order.
// With only (an identity file's path), that character alone and what character select needs of
// it, against the other characters; their own problems are not reported.
std::vector<std::string> checkCharacters(Context& ctx, const std::string& only = "");

}  // namespace check

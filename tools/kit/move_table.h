// The players' table of every fighter's moves and inputs, made from the kit's own definitions.
#pragma once

#include <string>

namespace kit {

// vantorel-kit --moves and the README test: the Markdown tables of the controls and of each
// fighter's moves, with the inputs in words and as player one's default keys.
std::string moveTableMarkdown();

// The default keys of player one in key-file order (up, down, left, right, Fist, Foot, Ki Shot,
// Ki Power-up, Travel, Flickstep), as printed in the tables.
const char* const* playerOneKeyNames();

}  // namespace kit

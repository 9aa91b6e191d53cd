// The kit's help for people making characters: a template character with a commented text
// beside each of its files, and a grid slot's select-screen files made from a character.
#pragma once

#include <string>

namespace kit {

// Writes a working character into folder (a path relative to the data folder, the working
// directory, such as chars/nova: the files name each other by it), its files named after the
// folder's last part, with NAME.EXT.txt beside each NAME.EXT explaining every line. Gives false
// with the reason in error when a file could not be written.
bool makeTemplate(const std::string& folder, std::string& error);

// In the data folder (the working directory): the name picture, the grid box and the name call
// of grid slot (0 to 7) made from the character in folder: its identity file's name, its sprite
// sheet's first picture. Gives false with the reason in error, having written nothing, when the
// character or the select screen's box panel cannot be read.
bool makeSelectAssets(int slot, const std::string& folder, std::string& error);

// The commentary of one file, every line of it explained; kind is the file's extension
// ("id", "dat", "ani", "atk", "vtl", "sfx", "names", "frm").
std::string explainFile(const std::string& kind, const std::string& fileName,
                        const std::string& text);

}  // namespace kit

// The keyboard device.
#pragma once

// Program entry, once after the window exists: true when the keyboard can be read.
bool DIInit();

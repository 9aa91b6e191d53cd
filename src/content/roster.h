// The character list "clist.cfg" and the identity files it names.
#pragma once

#include <cstdint>

#include "platform/surface.h"

constexpr int kRosterCapacity = 10;
constexpr int kTextField = 50;  // 49 characters and the terminator

// What an identity file gives.
struct IdRecord {
  char name[kTextField];
  char dat[kTextField];
  char ani[kTextField];
  char atk[kTextField];
  char bmp[kTextField];
  char vtl[kTextField];
  char forms[kTextField];
  char bgm[kTextField];
  char sfx[kTextField];
  char port[kTextField];
  int32_t race;
};

// A picture shown on character select.
struct Picture {
  char path[52];
  platform::Surface* surface;
  int32_t width;
  int32_t height;
};

struct RosterEntry {
  char idPath[kTextField];
  char name[kTextField];
  int32_t race;
  Picture portrait;
  char portPath[52];
};

struct Roster {
  RosterEntry entries[kRosterCapacity];
  int32_t count;
};

extern Roster roster;

// Reads an identity file into a record; false when it cannot be opened or read.
bool Get_Id(IdRecord& record, const char* path);
// Program entry: reads "clist.cfg" into the roster; 1 when read, 0 when it cannot be opened.
int ReadRoster();

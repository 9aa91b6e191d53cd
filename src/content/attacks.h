// Attack tables: the command sequences of special moves, big ki attacks and Meteo combos.
#pragma once

#include <cstdint>

constexpr int kMaxSpecials = 50;     // 49 moves and the end entry
constexpr int kMaxBigKiAttacks = 10;  // 9 and the end entry
constexpr int kMaxMeteos = 3;         // 2 and the end entry

struct SpecialEntry {
  char seq[12];
  int32_t len;
  int32_t animation;  // -1: the end entry
  char kind;
};

struct bigkiattack {
  char seq[20];
  int32_t len;
  int32_t animation;
  char kind;  // 'C': chargeable
  int32_t cost;  // ki in hundreds
  int32_t charge_anims[3];
};

struct MeteoEntry {
  char seq[20];
  int32_t len;
  int32_t animation;
  char kind;
};

struct AttackTable {
  SpecialEntry specials[kMaxSpecials];
  int32_t special_count;
  bigkiattack bigkiattacks[kMaxBigKiAttacks];
  int32_t bigkiattack_count;
  MeteoEntry meteos[kMaxMeteos];
  int32_t meteo_count;
};

// Fighter loads and form changes: reads an attack file.
bool Get_Atk(AttackTable& table, const char* path);

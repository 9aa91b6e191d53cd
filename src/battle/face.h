// The battle's head-up display: names, and life, ki and Meteo gauges that walk to their values.
#pragma once

#include <cstdint>
#include <type_traits>

#include "fighter/warrior.h"
#include "graphics/font.h"
#include "platform/result_codes.h"
#include "platform/surface.h"

constexpr int32_t kGaugeMax = 300;  // life and ki: three bars of 100 points
constexpr int32_t kMeteoGaugeMax = 100;

// The values the gauges show, walking a step a frame towards the fighters' own: part of the
// battle's state, all 0 at its start.
struct FaceGauges {
  int32_t life1_shown;
  int32_t life2_shown;
  int32_t ki1_shown;
  int32_t ki2_shown;
  int32_t meteo1_shown;
  int32_t meteo2_shown;
};

// The head-up display's pictures and font. A Face starts zeroed (a static or value-initialised
// record).
struct Face {
  platform::Rect life1_rect;
  platform::Rect life2_rect;
  platform::Rect ki1_rect;
  platform::Rect ki2_rect;
  platform::Rect meteo1_rect;
  platform::Rect meteo2_rect;
  platform::BltFx fx;
  platform::Surface* frame_bar;
  platform::Rect frame_bar_rect;
  platform::Surface* life_fill;
  platform::Surface* ki_frame;
  platform::Rect ki_frame_rect;
  platform::Surface* ki_fill1;
  platform::Surface* ki_fill2;
  platform::Surface* ki_fill3;
  platform::Surface* meteo_fill;
  platform::Rect meteo_src;
  Font font;
  HResult result;

  // Battle and training start: the font and pictures; false after logging.
  bool Init(int32_t unused);
  // Every fight frame's drawing, after the background: frames, names, life and Meteo; false
  // after logging.
  bool DrawLifeMeteo(const FaceGauges& gauges, const WarriorStatus& s1, const WarriorStatus& s2);
  // Every fight frame's drawing, after the sparks: the ki gauges; false after logging.
  bool DrawKi(const FaceGauges& gauges);
  // Battle and training end: gives up the pictures and the font.
  void Release();

 private:
  bool barLeft(platform::Surface* fill, int32_t baseX, int32_t y, int32_t lo, int32_t shown,
               platform::Rect& work);
  bool barRight(platform::Surface* fill, int32_t baseX, int32_t y, int32_t lo, int32_t shown,
                platform::Rect& work);
};

// Every fight step that shows them, before the fighters: life and Meteo walk a point towards
// the fighters' own.
void StepLifeMeteo(FaceGauges& gauges, const WarriorStatus& s1, const WarriorStatus& s2);
// Every fight step that shows them, after the sparks: ki walks two points.
void StepKi(FaceGauges& gauges, const WarriorStatus& s1, const WarriorStatus& s2);

static_assert(std::is_trivially_copyable_v<Face>);
static_assert(std::is_trivially_copyable_v<FaceGauges>);

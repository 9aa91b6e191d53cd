// Landscape pieces shared by the stages and the title picture.
#pragma once

#include "image.h"
#include "rng.h"

namespace kit {

// A mountain ridge filled down to the bottom edge: height varies around baseY by amplitude.
void drawRidge(Image& img, Rng& rng, int baseY, int amplitude, uint32_t colour, double roughness);
// Scattered small dots (stars, snow, dust) in the rows y0..y1.
void scatter(Image& img, Rng& rng, int count, int y0, int y1, uint32_t colour);
// A glowing disc (sun or moon) with a soft halo of rings toward the sky colour.
void drawOrb(Image& img, int cx, int cy, int r, uint32_t core, uint32_t sky);

}  // namespace kit

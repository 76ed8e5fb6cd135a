#include "scene/themes.h"

namespace tvk {

std::vector<ColorTemplate> colorThemes() {
    // Pillars in two close shades of one hue, a darker far ground, and a light sky that
    // the fog fades into, so the corridor reads clearly against it.
    return {
        // Dusk: violet pillars under a peach sky.
        {{0.42f, 0.31f, 0.62f, 1},
         {0.35f, 0.25f, 0.53f, 1},
         {0.22f, 0.16f, 0.36f, 1},
         {0.96f, 0.68f, 0.58f, 1}},
        // Lagoon: teal pillars, pale aqua sky.
        {{0.12f, 0.52f, 0.62f, 1},
         {0.09f, 0.43f, 0.53f, 1},
         {0.05f, 0.25f, 0.33f, 1},
         {0.74f, 0.92f, 0.94f, 1}},
        // Meadow: green pillars, warm cream sky.
        {{0.30f, 0.56f, 0.32f, 1},
         {0.24f, 0.47f, 0.27f, 1},
         {0.13f, 0.28f, 0.16f, 1},
         {0.96f, 0.93f, 0.74f, 1}},
        // Ember: brick-red pillars, golden sky.
        {{0.76f, 0.30f, 0.22f, 1},
         {0.65f, 0.24f, 0.18f, 1},
         {0.38f, 0.12f, 0.10f, 1},
         {1.00f, 0.83f, 0.50f, 1}},
        // Midnight: slate-blue pillars, deep periwinkle sky.
        {{0.24f, 0.27f, 0.45f, 1},
         {0.19f, 0.22f, 0.38f, 1},
         {0.09f, 0.10f, 0.20f, 1},
         {0.45f, 0.50f, 0.78f, 1}},
    };
}

}  // namespace tvk

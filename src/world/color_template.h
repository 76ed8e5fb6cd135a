#pragma once

#include "platform/engine/math.h"

namespace tvk {

// One colour theme of the corridor.
struct ColorTemplate {
    Rgba colEvenPillars;
    Rgba colOddPillars;
    Rgba colFarGround;
    Rgba colAmbient;  // fog and camera background

    ColorTemplate() = default;
    ColorTemplate(Rgba colA, Rgba colB, Rgba colC, Rgba colD)
        : colEvenPillars(colA), colOddPillars(colB), colFarGround(colC), colAmbient(colD) {}
};

}  // namespace tvk

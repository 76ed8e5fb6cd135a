#pragma once

#include <vector>

#include "world/color_template.h"

namespace tvk {

// The corridor's colour themes; the first one opens every run.
std::vector<ColorTemplate> colorThemes();

}  // namespace tvk

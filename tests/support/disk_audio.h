#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/harness.h"

namespace tvk::testing {

// Steps frames for this much real time, so a device that plays in real time gets its buffers.
void runForRealTime(Harness& h, double seconds);

// The interleaved 16-bit samples that SDL's disk audio driver wrote to `path`.
std::vector<int16_t> readDiskAudio(const std::string& path);

}  // namespace tvk::testing

/*
 * Paces the frame loop by the wall clock and loads recorded sound back as samples for a test to
 * examine.
 */
#include "support/disk_audio.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace tvk::testing {

void runForRealTime(Harness& h, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        h.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::vector<int16_t> readDiskAudio(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    // An odd last byte is dropped: 5 bytes give 2 samples. A file that cannot be opened gives
    // none.
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

}  // namespace tvk::testing

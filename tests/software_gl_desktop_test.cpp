/*
 * Checks how many software rasterizer threads are picked for a window size, and how that pick
 * meets LP_NUM_THREADS in the environment. The second test changes process-wide variables, so
 * SavedVariable guards hold the earlier values and restore them on scope exit, even after a fatal
 * assertion.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/window/software_gl.h"

namespace tvk {
namespace {

TEST(SoftwareRasterizer, ThreadsGrowWithThePixelsAboveWhatOneThreadDraws) {
    struct Case {
        int width, height, threads;
    } cases[] = {
        {1280, 720, 0},  {720, 1280, 0},  {1600, 900, 0}, {1920, 1080, 1}, {1920, 1200, 1},
        {2560, 1440, 2}, {3840, 2160, 4}, {0, 0, 0},      {-5, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(softwareRasterizerThreads(c.width, c.height), c.threads);
    }
}

// The environment as a test found it, put back when it ends.
class SavedVariable {
  public:
    // Keeps the name pointer as given, so pass a literal. The value is copied, because a later
    // setenv can invalidate what getenv returned.
    explicit SavedVariable(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) value_ = v;
    }
    ~SavedVariable() {
        if (value_) {
            setenv(name_, value_->c_str(), 1);
        } else {
            // A variable that was unset goes back to unset, not to an empty string.
            unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> value_;
};

TEST(SoftwareRasterizer, TheUsersCountIsKeptAndAMissingOneIsChosenForTheWindow) {
    SavedVariable threads("LP_NUM_THREADS"), software("LIBGL_ALWAYS_SOFTWARE");
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    WindowOptions big;
    big.width = 2560;
    big.height = 1440;

    setenv("LP_NUM_THREADS", "7", 1);
    // An empty result means the existing choice stood; otherwise the result equals the value
    // written to the environment.
    EXPECT_EQ(chooseSoftwareRasterizerThreads(big), "");
    EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "7");

    unsetenv("LP_NUM_THREADS");
    EXPECT_EQ(chooseSoftwareRasterizerThreads(big), "2");
    EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "2");

    // Set but empty is not a choice.
    setenv("LP_NUM_THREADS", "", 1);
    EXPECT_EQ(chooseSoftwareRasterizerThreads(WindowOptions{}), "0");
    EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "0");
}

}  // namespace
}  // namespace tvk

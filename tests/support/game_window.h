#pragma once

// The real game in a real window on a private X server, driven as a person would: clicks and
// keys through xdotool, screenshots with F12, and a look at the pixels of each one.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/window/virtual_display.h"

namespace tvk::testing {

struct Rgb {
    int r, g, b;
};

// A PNG read into memory, looked at by fractions of its size.
class Picture {
  public:
    explicit Picture(const std::filesystem::path& p);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    bool ok() const { return data_ != nullptr; }
    int width() const { return w_; }
    int height() const { return h_; }
    // At fractions of the picture, y from the top.
    Rgb at(float fx, float fy) const;
    // At pixels, y from the top; clamped to the picture.
    Rgb px(int x, int y) const;
    // Whether a pixel of the middle of the row at `fy` satisfies `pred`.
    template <class Pred>
    bool rowHas(float fy, Pred pred) const {
        for (float fx = 0.3f; fx <= 0.7f; fx += 0.005f) {
            if (pred(at(fx, fy))) return true;
        }
        return false;
    }
    // The share of the middle of the row at `fy` that satisfies `pred`, 0 to 1.
    template <class Pred>
    float rowShare(float fy, Pred pred) const {
        int hit = 0, all = 0;
        for (float fx = 0.3f; fx <= 0.7f; fx += 0.005f, ++all) {
            if (pred(at(fx, fy))) ++hit;
        }
        return float(hit) / float(all);
    }
    // The share of the pixels of row `y` between `x0` and `x1` that satisfy `pred`.
    template <class Pred>
    float rowShare(int y, int x0, int x1, Pred pred) const {
        int hit = 0, all = 0;
        for (int x = x0; x < x1; x += 3, ++all)
            hit += pred(px(x, y)) ? 1 : 0;
        return all ? float(hit) / float(all) : 0;
    }
    // Whether any pixel of a fine grid over the whole picture satisfies `pred`.
    bool anyPixel(bool (*pred)(Rgb)) const;
    int distinctColours() const;

  private:
    unsigned char* data_ = nullptr;
    int w_ = 0, h_ = 0;
};

// The play buttons' warm yellow.
bool isPlayYellow(Rgb c);
// The cards' cream plate.
bool isCream(Rgb c);

// Each test launches the game in the window shape of its parameter, with its saved data,
// traces and pictures in a folder of its own. The desktop's opener is a stand-in that only
// notes what it was given, so nothing the game opens leaves the test.
class WindowedGame : public ::testing::TestWithParam<std::pair<int, int>> {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the game at w x h with its own saved data and a fresh trace, plus `args`, and
    // waits for its window.
    void launch(int w, int h, const std::vector<std::string>& args);
    void xdo(const std::string& args);
    void click(int x, int y);
    // F12 saves a picture into the pictures folder; returns it once it is there.
    std::filesystem::path screenshot();
    // Screenshots until one satisfies `shows` (a slow machine takes a while to get there);
    // the last one taken either way.
    template <class Pred>
    std::filesystem::path screenshotOnce(Pred shows, std::chrono::seconds within) {
        auto until = std::chrono::steady_clock::now() + within;
        std::filesystem::path last;
        do {
            last = screenshot();
            if (!last.empty() && shows(Picture(last))) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        } while (std::chrono::steady_clock::now() < until);
        return last;
    }
    // The pictures saved so far, oldest first.
    std::vector<std::filesystem::path> pictures();
    // The last launch's traced events of kind `ev` so far.
    std::vector<nlohmann::json> traced(const char* ev);
    // Waits (up to 10 s) for the last launch's trace to hold `n` events of kind `ev`.
    std::vector<nlohmann::json> awaitTraced(const char* ev, size_t n);
    // What the desktop's opener was given so far, one argument per line.
    std::vector<std::string> opened();
    // Stops the game and waits for it to end.
    void quit();

    std::unique_ptr<VirtualDisplay> display_;
    std::filesystem::path dir_;
    std::filesystem::path trace_;
    int launches_ = 0;
    pid_t pid_ = -1;
    std::string wid_;
};

}  // namespace tvk::testing

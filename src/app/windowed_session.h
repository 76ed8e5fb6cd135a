#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/navigation_driver.h"
#include "app/options.h"
#include "app/replay_watch.h"
#include "app/run_report.h"
#include "app/runtime.h"
#include "platform/audio/sdl_mixer_device.h"
#include "platform/input/input.h"
#include "platform/render/gl_renderer.h"
#include "platform/services/card_dialogs.h"
#include "platform/services/overlay_turns.h"
#include "platform/ui/press_router.h"
#include "platform/ui/ui_renderer.h"
#include "platform/window/sdl_window.h"
#include "tools/autoplay_bot.h"
#include "ui/share_panel.h"

namespace tvk {

// The game in a window with sound, one frame at a time: the desktop runs frames in a loop,
// the browser once per animation frame. Lives on the heap for the browser's sake, whose
// loop outlives the call that starts it.
class WindowedSession {
  public:
    // Opens the window and the renderer and loads the game; the sound device (when there
    // is one) follows the first frame. Null with a message on stderr when no window can be
    // opened.
    static std::unique_ptr<WindowedSession> open(Runtime& rt, const Options& options,
                                                 RunReport& report, const WindowOptions& wo);
    ~WindowedSession();
    WindowedSession(const WindowedSession&) = delete;
    WindowedSession& operator=(const WindowedSession&) = delete;

    // Runs one frame and shows it; false once the session should end (the window closed,
    // or the options' limits were reached).
    bool frame();

    SdlWindow& window() { return *window_; }
    GlRenderer& renderer() { return *renderer_; }
    // A sound device was found (it opens after the first frame is shown).
    bool hasSound() const { return audio_ != nullptr; }
    // A picture asked for by --screenshot could not be saved.
    bool shotFailed() const { return shotFailed_; }
    // The phone's back button: the next frame takes it as Escape.
    void pressBack() { backPressed_ = true; }
    // The last back press found no way back on the shown screen (the main menu): the page
    // is to be left, as the browser would. Read once.
    bool takeUnusedBack() { return std::exchange(backUnused_, false); }
    // The main menu shows with nothing over it: the back button would leave.
    bool backLeaves() const;

  private:
    using WallClock = std::chrono::steady_clock;
    WindowedSession(Runtime& rt, const Options& options, RunReport& report);
    void takeSound();

    Runtime& rt_;
    Options options_;
    RunReport& report_;
    WallClock::time_point started_;
    std::unique_ptr<SdlWindow> window_;
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<UiRenderer> ui_;
    std::unique_ptr<SdlMixerDevice> audio_;
    PendingAudioDevice pendingAudio_;  // the listener's device until audio_ is there
    std::unique_ptr<SdlMixerOpening> audioOpening_;
    SteadyFrameClock steadyClock_;
    TickedFrameClock frameClock_{steadyClock_};
    ScriptedPointer botPointer_;
    std::unique_ptr<ReplayWatch> watch_;
    std::unique_ptr<AutoplayBot> bot_;
    std::unique_ptr<UiPressRouter> pressRouter_;
    NavigationDriver navigation_;
    // The share the runtime holds while the session lasts, asked after each frame.
    std::function<bool()> shareWantsFrame_;
    std::function<void(const PixelImage&)> shareTakeFrame_;
    // The cards, the share panel and the full-screen ads show one at a time.
    OverlayTurns overlays_;
    CardDialogs* dialogCards_ = nullptr;  // owned by the runtime while the session lasts
    std::unique_ptr<SharePanel> sharePanel_;
    bool firstFrame_ = true;
    bool shotFailed_ = false;
    bool backPressed_ = false;
    bool backUnused_ = false;
};

}  // namespace tvk

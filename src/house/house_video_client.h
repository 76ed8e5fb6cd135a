#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/object.h"
#include "platform/services/simulated_video_client.h"

namespace tvk {

class GameObject;
class TextLabel;
struct Sprite;

// What the house video shows: the pictures, and the keys of its texts in the game's text
// tables.
struct HouseVideoLook {
    std::shared_ptr<const Sprite> plain;  // white plate, tinted per use
    std::shared_ptr<const Sprite> ball;
    std::vector<std::shared_ptr<const Sprite>> rings;
    std::string rewardInKey;  // the countdown; "{n}" stands for the seconds left
    std::string loadingKey;   // shown while the video buffers
    std::string closeKey;     // the close button's caption
    std::string badgeKey;     // the mark that says it is an ad
};

inline constexpr const char* kHouseVideoName = "HouseAdVideo";

// The window backend of the rewarded-video client: a full-screen "video" made by code, a
// ball swinging through the corridor and smashing rings, with a countdown and a close
// button. Closing before the end is a skipped video; a showing that fails to start is a
// failed one; a video watched to its end closes by itself, finished.
class HouseVideoClient final : public SimulatedVideoClient {
  public:
    HouseVideoClient(Engine& engine, SimulatedVideoConfig config, HouseVideoLook look);

    // Real seconds of the video, and of the moment before it plays.
    float videoSeconds = 6;
    float bufferSeconds = 0.4f;
    // Chance that a showing fails to start, 0 to 1.
    double failure = 0.05;

  protected:
    bool endsByItself() const override { return false; }
    void videoOpened() override;
    void frame(float realSeconds) override;

  private:
    void build();

    HouseVideoLook look_;
    SeededRandom failures_;
    Ref<GameObject> scene_;
    Ref<GameObject> ball_;
    std::vector<Ref<GameObject>> rings_;
    std::vector<Ref<GameObject>> pillars_;
    Ref<TextLabel> countdown_;
    Ref<TextLabel> loading_;
    bool failThisShowing_ = false;
    int shownCountdown_ = -1;
};

}  // namespace tvk

#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/math.h"

namespace tvk {

class Button;
class Engine;
class GameObject;
class Image;
class RectTransform;
class TextLabel;
struct Sprite;

// Small helpers that build overlays with the UI layer (the ads, videos and cards): each is a
// canvas of its own above every screen of the game, kept across scene loads.
namespace overlay_parts {

// Sort orders: the banner over the game's screens, the full-screen ads over everything.
inline constexpr int kBannerOrder = 900;
inline constexpr int kInterstitialOrder = 1000;
inline constexpr int kVideoOrder = 1001;

// A canvas at the root, inactive until shown. Full-screen ones take every press and have a
// landscape layout on a 1920 x 1080 reference (the portrait one is 1080 x 1920), so their
// parts keep their sizes in pixels when the window turns.
GameObject* overlay(Engine& e, const char* name, int sortOrder, bool fullScreen);
// An element placed by anchors (fractions of the parent, 0,0 bottom left), a size and an
// offset in reference pixels.
GameObject* element(Engine& e, GameObject* parent, const char* name, Vec2 anchorMin, Vec2 anchorMax,
                    Vec2 size, Vec2 offset = {});
Image* image(Engine& e, GameObject* parent, const char* name, Vec2 anchorMin, Vec2 anchorMax,
             Vec2 size, const std::shared_ptr<const Sprite>& sprite, Rgba color);
// `key` names the text in the game's text tables, in the language shown; empty: the text
// is set by code.
TextLabel* label(Engine& e, GameObject* parent, const char* name, Vec2 anchorMin, Vec2 anchorMax,
                 Vec2 size, const std::string& key, float fontSize, Rgba color);
// A plate with a caption (by key) that calls `onClick` when pressed.
Button* button(Engine& e, GameObject* parent, const char* name, Vec2 anchor, Vec2 size,
               const std::shared_ptr<const Sprite>& plate, const std::string& captionKey,
               float fontSize, std::function<void()> onClick);
// The text of `key` with "{n}" replaced by `seconds`.
std::string countdownText(Engine& e, const std::string& key, int seconds);
// Moves an element's anchor point (both anchors) to `at`.
void place(GameObject* o, Vec2 at);
// Where a full-screen overlay's element stands in a window wider than tall: its anchor
// point, size and offset there.
void placeInLandscape(GameObject* o, Vec2 anchor, Vec2 size, Vec2 offset = {});

}  // namespace overlay_parts
}  // namespace tvk

#pragma once

#include <functional>
#include <string>

#include "platform/engine/engine.h"
#include "platform/ui/widgets.h"

// The parts the window's cards and panels are made of: light plates with a thin dark edge
// and dark ink, over the screens.
namespace tvk::cards {

constexpr int kUiLayer = 5;
constexpr Rgba kCard{0.99f, 0.97f, 0.93f, 1};
constexpr Rgba kEdge{0.16f, 0.12f, 0.26f, 1};
constexpr Rgba kInk{0.16f, 0.12f, 0.26f, 1};
constexpr Rgba kSoftInk{0.36f, 0.32f, 0.44f, 1};
constexpr Rgba kAccent{1, 0.78f, 0.30f, 1};
constexpr Rgba kQuiet{0.88f, 0.85f, 0.80f, 1};

// A UI element centred at `anchor` (fractions of its parent), `size` reference pixels.
GameObject* part(Engine& e, const char* name, GameObject* parent, Vec2 anchor, Vec2 size);
// A UI element filling its parent but for `inset` on each side.
GameObject* stretched(Engine& e, const char* name, GameObject* parent, Vec2 inset = {});
TextLabel* label(Engine& e, const char* name, GameObject* parent, Vec2 anchor, Vec2 size,
                 const std::string& text, float fontSize, Rgba color = kInk);
// A plate with a caption of `captionScale` times its height; the caption keeps a margin so
// long translations wrap or shrink inside the plate.
Button* button(Engine& e, const char* name, GameObject* parent, Vec2 anchor, Vec2 size,
               const std::string& text, Rgba fill, std::function<void()> action,
               float captionScale = 0.42f, TextLabel** captionOut = nullptr);
// A canvas of its own, kept across scene loads, on a square reference so a card keeps the
// same share of the short side in either window shape; `modal` takes every press.
GameObject* layer(Engine& e, const char* name, int sortOrder, bool modal);
// The card's plate inside a thin dark edge, so it stands out over a light screen too.
GameObject* card(Engine& e, GameObject* parent, Vec2 anchor, Vec2 size);
// The text of `key` in the interface language, or the key without a localization.
std::string caption(Engine& e, const char* key);

}  // namespace tvk::cards

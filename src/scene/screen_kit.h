#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/ui/notice_line.h"
#include "platform/ui/widgets.h"

namespace tvk {
class Localization;
}

// The parts the game's screens are made of, and the builder that makes them: the game
// scene's screens and the shop's screen build with these.
namespace tvk::screen_kit {

// The screens have a portrait layout on a 1080 x 1920 reference and a landscape one on
// 1920 x 1080: an element has the same size in pixels whichever way the window is held, and
// a landscape window spreads the screen sideways instead of shrinking the portrait one.
inline constexpr Vec2 kLandscapeReference{1920, 1080};

struct Place {
    Vec2 anchor;    // where the element's centre sits, as fractions of its parent
    Vec2 size;      // reference pixels
    Vec2 offset{};  // from the anchor, reference pixels
};

// Landscape places, from the middle of the window or from its top corners. The middle of a
// landscape window has at least 492 reference pixels above and below it, a banner's strip
// taken off.
inline Place mid(Vec2 offset, Vec2 size) {
    return {{0.5f, 0.5f}, size, offset};
}
inline Place top(float anchorX, Vec2 offset, Vec2 size) {
    return {{anchorX, 1}, size, offset};
}

RectPlacement placement(Place p);

// A caption stays clear of its button's edges, however long it is in the language shown.
Vec2 captionInset(float buttonHeight);

// Places an element elsewhere in a landscape window; a button's caption keeps its margins
// for the button's height there.
GameObject* landscape(GameObject* o, Place p);
template <class T>
T* landscape(T* c, Place p) {
    landscape(&c->gameObject(), p);
    return c;
}

// An element that pops in when its screen appears, `order` steps after the first.
void popIn(GameObject* o, int order);

// A picture by its name.
std::shared_ptr<const Sprite> sprite(std::string_view name);

// Calls `handler` on `target` when `b` is pressed, while `target` lives.
template <class T>
void onClick(Button* b, T* target, void (T::*handler)()) {
    Ref<T> ref = target;
    b->addListener([ref, handler] {
        if (T* t = ref.get()) (t->*handler)();
    });
}

// Makes one screen's parts, then the screen that holds them.
class ScreenBuilder {
  public:
    explicit ScreenBuilder(Engine& e);

    // A text; a null `key` leaves it to be set. A non-negative `order` pops it in.
    TextLabel* label(const char* name, const char* key, Place p, float size, Rgba color,
                     int order = -1);
    // `group` names the row of buttons whose captions are drawn at one size.
    Button* button(const char* name, const char* key, Place p, float size, Rgba fill, int order,
                   const char* group = nullptr);
    // A notice line, hidden until something is told on it.
    NoticeLine* notice(const char* name, Place p, float size);
    // A full-screen plate of one colour.
    GameObject* panel(const char* name, Rgba color);
    GameObject* part(const char* name, Place p);

    // The screen object is made after its parts, so that they are created (and take their
    // texts) before the screen reads them.
    GameObject* screen(const char* name, int sortOrder, bool animated = true);

  private:
    Engine& e_;
    Localization* loc_;
    std::vector<GameObject*> parts_;
};

}  // namespace tvk::screen_kit

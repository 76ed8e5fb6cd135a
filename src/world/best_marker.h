#pragma once

#include "platform/engine/component.h"

namespace tvk {

class SpriteRenderer;
class WorldTileBase;

// A post standing across the corridor at the distance to beat, so a run sees its best
// coming. It fits itself into the gap of the column it stands in, and stays hidden while
// there is no best yet or its column is not built.
//
// Scene: an object "BestMarker" with this component, a SpriteRenderer `post` on it and
// optionally an `outline` on a child. `bestToBeat` is a run distance (the ball's x over the
// player's divider); left below 0, the stored best score is read when the scene starts.
class BestMarker : public Behaviour<BestMarker> {
  public:
    static Ref<BestMarker> instance;

    Ref<SpriteRenderer> post;
    Ref<SpriteRenderer> outline;  // a darker, wider post behind it, for a light sky; or none
    int bestToBeat = -1;

    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    void remapRefs(const RefMap& map) override;

    // True when `score` beats the best this run started with.
    bool beaten(int score) const { return bestToBeat >= 0 && score > bestToBeat; }

  private:
    // The column standing at the best, found again only when a column was built or moved
    // since, or the best changed: the corridor's 160 columns are not walked every frame.
    Ref<WorldTileBase> column_;
    int searchedAtTile_ = -1;
    size_t searchedTiles_ = 0;  // the length of the corridor's list then
    bool foundColumn_ = false;
    float searchedX_ = -1;
};

}  // namespace tvk

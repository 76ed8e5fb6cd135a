/*
 * Runs an endless corridor from a fixed pool of tiles: once a frame the rearmost is checked
 * against the player and, if far enough behind, placed at the next index with a new height and the
 * current theme's colours.
 */
#pragma once

#include <optional>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "world/color_template.h"

namespace tvk {

class GameObject;
class WorldTileBase;

// Builds the pooled strip of pillar tiles and moves the one left behind to the front.
class WorldTileSpawner : public Behaviour<WorldTileSpawner> {
  public:
    static Ref<WorldTileSpawner> instance;

    Ref<GameObject> baseTile;
    std::vector<Ref<WorldTileBase>> tilesList;
    int tilesInWorld = 80;
    float baseTileSpawnPosition = 55;
    float distBetweenTiles = 115;
    // Height of the last placed top pillar, a random walk held to 40 to 70 by the defaults.
    float globalTileSpawnPosition = 0;
    float tileXScale = 0;
    int currentSpawnedTile = 0;
    float poolingDistance = 15;
    int maxOscillationValue = 15;
    std::vector<ColorTemplate> templates;
    std::optional<ColorTemplate> templateToUse;
    int savedTemplate = 0;
    int currentTemplate = -1;
    // Compared with a strict greater-than, so 103 changes the theme on every 104th placed tile.
    int changeTemplateEachPillars = 103;
    int templateChangeVal = 0;
    Ref<GameObject> levelSeparator;

    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    void remapRefs(const RefMap& map) override;

    void SelectTemplate();
    void SpawnTiles();
    void CheckPooling();
    void Recycle();
    void SetVerticalPositionsAndColor(WorldTileBase* worldObj);
    void ActivateLevelSeparator(float x, float y, float z);
    void TriggerLevelChange(Rgba color);
    Routine colorFade(Rgba target);
};

}  // namespace tvk

#include "world/world_tile_spawner.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/render/renderers.h"
#include "player/player_controller.h"
#include "world/circles_spawner.h"
#include "world/level_separator.h"
#include "world/tile_trail.h"
#include "world/underground.h"
#include "world/world_tile_base.h"

namespace tvk {

Ref<WorldTileSpawner> WorldTileSpawner::instance;

namespace {
// Draws an excursion out of the height band may take before it is cut short: long enough
// that almost every excursion ends by itself, short enough for a frame (microseconds).
constexpr int kMaxBandDraws = 1024;
}  // namespace

void WorldTileSpawner::onCreate() {
    instance = this;
}

void WorldTileSpawner::onStart() {
    // Without a pillar or a theme there is nothing to build; a broken scene gets no strip.
    if (!baseTile || templates.empty()) {
        engine().log().error("WorldTileSpawner: baseTile or templates missing, no strip built");
        return;
    }
    globalTileSpawnPosition = baseTileSpawnPosition;
    tileXScale = baseTile->localScale().x;
    SelectTemplate();
    SpawnTiles();
    if (TileTrail* trail = gameObject().getComponent<TileTrail>()) trail->Build(*this);
}

void WorldTileSpawner::onFrame() {
    CheckPooling();
}

void WorldTileSpawner::remapRefs(const RefMap& map) {
    baseTile.remap(map);
    levelSeparator.remap(map);
    for (auto& tile : tilesList)
        tile.remap(map);
}

void WorldTileSpawner::SelectTemplate() {
    if (templates.empty()) return;
    int picked = 0;
    if (templateToUse) {
        int count = int(templates.size());
        Random& random = engine().random();
        picked = random.range(0, count);
        // A single theme can only follow itself.
        while (picked == savedTemplate && count >= 2)
            picked = random.range(0, count);
    }
    currentTemplate = picked;
    templateToUse = templates[size_t(picked)];
    savedTemplate = picked;
}

void WorldTileSpawner::SpawnTiles() {
    for (int i = 0; i < tilesInWorld; ++i) {
        GameObject* root = engine().createObject("Tile");
        root->setPosition({float(i) * tileXScale, 0, 0});
        root->setParent(&gameObject(), true);
        auto* tile = root->addComponent<WorldTileBase>();

        GameObject* bottomT = engine().copy(*baseTile, root->position(), baseTile->rotation());
        bottomT->setParent(root, true);
        GameObject* topT = engine().copy(*baseTile, root->position(), baseTile->rotation());
        topT->setParent(root, true);

        tile->Create(bottomT, topT);
        tilesList.push_back(tile);
        currentSpawnedTile = i;
        SetVerticalPositionsAndColor(tile);
    }
}

void WorldTileSpawner::CheckPooling() {
    if (tilesList.empty()) return;
    PlayerController* player = PlayerController::instance.get();
    WorldTileBase* first = tilesList.front().get();
    if (!player || !first) return;
    float playerX = player->gameObject().position().x;
    // One tile a frame: a big jump forward is caught up with over the next frames.
    if (first->gameObject().position().x < playerX - poolingDistance) Recycle();
}

void WorldTileSpawner::Recycle() {
    if (tilesList.empty()) return;
    std::rotate(tilesList.begin(), tilesList.begin() + 1, tilesList.end());
    WorldTileBase* tile = tilesList.back().get();
    ++currentSpawnedTile;
    if (!tile) return;
    if (TileTrail* trail = gameObject().getComponent<TileTrail>()) trail->Keep(*tile);
    tile->gameObject().setPosition({float(currentSpawnedTile) * tileXScale, 0, 0});
    SetVerticalPositionsAndColor(tile);
}

void WorldTileSpawner::SetVerticalPositionsAndColor(WorldTileBase* worldObj) {
    if (!worldObj || !templateToUse) return;
    const int n = currentSpawnedTile;
    Random& random = engine().random();

    // The opening tiles stay level so a run starts on flat ground.
    if (n > 5) globalTileSpawnPosition += random.range(-2.f, 2.f);
    const float high = baseTileSpawnPosition + float(maxOscillationValue);
    const float low = baseTileSpawnPosition - float(maxOscillationValue);
    // Out of the band the walk keeps stepping, so the skyline never flattens at a bound.
    // Such an excursion can last millions of steps, so it gets a budget; past it the height
    // lands one step inside the bound it left, where the walk comes back in when it does.
    int draws = 0;
    while ((globalTileSpawnPosition > high || globalTileSpawnPosition < low) &&
           draws < kMaxBandDraws) {
        globalTileSpawnPosition += random.range(-2.f, 2.f);
        ++draws;
    }
    if (globalTileSpawnPosition > high)
        globalTileSpawnPosition = std::clamp(high - random.range(0.f, 2.f), low, high);
    else if (globalTileSpawnPosition < low)
        globalTileSpawnPosition = std::clamp(low + random.range(0.f, 2.f), low, high);

    GameObject* top = worldObj->top.get();
    GameObject* bottom = worldObj->bottom.get();
    if (top) {
        Vec3 p = top->position();
        p.y = globalTileSpawnPosition;
        top->setPosition(p);
    }
    if (bottom) {
        Vec3 p = bottom->position();
        p.y = globalTileSpawnPosition - distBetweenTiles;
        bottom->setPosition(p);
    }
    if (engine().tracing()) {
        engine().trace("tile", {{"index", n},
                                {"bottom", globalTileSpawnPosition - distBetweenTiles},
                                {"top", globalTileSpawnPosition}});
    }

    ++templateChangeVal;
    if (templateChangeVal > changeTemplateEachPillars) {
        templateChangeVal = 0;
        SelectTemplate();
        if (bottom) {
            Vec3 p = bottom->position();
            ActivateLevelSeparator(p.x, p.y + distBetweenTiles * 0.5f, p.z);
        }
    }

    // This tile already wears the new theme, so the separator marks where it begins.
    const ColorTemplate& theme = *templateToUse;
    const Rgba pillar = n % 2 == 0 ? theme.colOddPillars : theme.colEvenPillars;
    if (Renderer* r = worldObj->materialBottom.get()) r->material().color = pillar;
    if (Renderer* r = worldObj->materialTop.get()) r->material().color = pillar;

    // Both pillars' far ground wears the theme, the ceiling's as much as the floor's.
    forEachActiveUnderground(worldObj->gameObject(),
                             [&](Underground& u) { u.SetColor(theme.colFarGround); });

    // A spacing below 1 is a scene mistake; it hangs no rings rather than divide by zero.
    CirclesSpawner* circles = CirclesSpawner::instance.get();
    if (circles && bottom && circles->spawnCircleEveryXPillars >= 1 && n >= 2 &&
        n % circles->spawnCircleEveryXPillars == 0)
        circles->SpawnCircle(bottom->position());
}

void WorldTileSpawner::ActivateLevelSeparator(float x, float y, float z) {
    if (!levelSeparator || currentTemplate < 0 || size_t(currentTemplate) >= templates.size())
        return;
    // At the top level: the separator must not travel with the tile when it is recycled.
    GameObject* copy = engine().copy(*levelSeparator, {x, y, z}, levelSeparator->rotation());
    auto* separator = copy->addComponent<LevelSeparator>();
    separator->SetColors(templates[size_t(currentTemplate)].colAmbient);
}

void WorldTileSpawner::TriggerLevelChange(Rgba color) {
    startRoutine(colorFade(color));
}

Routine WorldTileSpawner::colorFade(Rgba target) {
    float lerper = 0;
    const float lerpertime = 0.3f;
    Camera* camera = Camera::main.get();
    RenderSettings* settings = RenderSettings::current.get();
    // The sky is the reference: fog that drifted from it snaps back at the first step.
    Rgba current = camera ? camera->backgroundColor : settings ? settings->fogColor : target;
    while (lerper <= 1) {
        lerper += engine().time().deltaTime() / lerpertime;
        Rgba blend = lerp(current, target, lerper);
        if (RenderSettings* s = RenderSettings::current.get()) s->fogColor = blend;
        if (Camera* c = Camera::main.get()) c->backgroundColor = blend;
        co_await waitEndOfFrame();
    }
}

}  // namespace tvk

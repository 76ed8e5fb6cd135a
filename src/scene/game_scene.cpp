#include "scene/game_scene.h"

#include <optional>

#include "assets/textures.h"
#include "audio/background_music.h"
#include "audio/sounds_manager.h"
#include "game/game_events_collection.h"
#include "game/score_handler.h"
#include "game/tavrik_game_manager.h"
#include "platform/audio/audio.h"
#include "platform/core/localization.h"
#include "platform/physics/collider.h"
#include "platform/physics/joints.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particles.h"
#include "platform/render/renderers.h"
#include "player/follow_player.h"
#include "player/hook.h"
#include "player/line_to_hook.h"
#include "player/player_controller.h"
#include "player/player_death_controller.h"
#include "player/player_empower.h"
#include "replay/replay_library.h"
#include "replay/run_streams.h"
#include "scene/layout.h"
#include "scene/screens.h"
#include "scene/shop_scene.h"
#include "scene/smash_feel_scene.h"
#include "scene/sound_table.h"
#include "scene/start_gate.h"
#include "scene/texts.h"
#include "scene/themes.h"
#include "services/ad_networks.h"
#include "services/fb_like_to_unlock.h"
#include "services/one_minute_ad.h"
#include "services/rate_manager.h"
#include "services/rate_us_popup.h"
#include "services/share_manager.h"
#include "services/video_reward_ads.h"
#include "services/web_plugin.h"
#include "ui/main_menu_gui.h"
#include "world/best_marker.h"
#include "world/circles_spawner.h"
#include "world/ghost_ball.h"
#include "world/left_behind.h"
#include "world/level_separator_effect.h"
#include "world/ring_effect.h"
#include "world/ring_score.h"
#include "world/ring_shard_effect.h"
#include "world/self_destroy.h"
#include "world/tile_trail.h"
#include "world/underground.h"
#include "world/world_tile_spawner.h"

namespace tvk {
namespace {

using namespace layout;

// The dark of the outlines that keep the ball, its rope and the rings clear of a light sky.
constexpr Rgba kOutline{0.08f, 0.06f, 0.14f, 1};
// The ball's rim and the rope, in world units: the dark parts stay about two pixels wide, and
// the rope's light core as much, in the smallest window the corridor is shown in.
constexpr float kBallRimSize = 2 * kBallRadius + 0.4f;
constexpr float kRopeWidth = 0.2f;
constexpr float kRopeOutlineWidth = kRopeWidth + 0.36f;

// Each call makes a separate material, so recolouring the pillar's leaves the far ground's alone.
std::shared_ptr<Material> material(std::string name, Rgba color, bool lit = true) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->color = color;
    m->lit = lit;
    return m;
}

// Only the name is filled in here; no image is loaded at this point.
std::shared_ptr<const Sprite> sprite(const char* name) {
    auto s = std::make_shared<Sprite>();
    s->name = name;
    return s;
}

void setUpPhysics(Engine& engine) {
    // An engine that already has a physics world keeps it, so its layer pairs may hold earlier
    // values until the loop below clears them.
    if (!PhysicsWorld::of(engine)) engine.setPhysics(std::make_unique<PhysicsWorld>());
    PhysicsWorld& world = *PhysicsWorld::of(engine);
    LayerTable::registerLayer(kLayerDefault, "Default");
    LayerTable::registerLayer(kLayerUI, "UI");
    LayerTable::registerLayer(kLayerGround, "Ground");
    LayerTable::registerLayer(kLayerPlayer, "Player");
    LayerTable::registerLayer(kLayerHook, "Hook");
    LayerTable::registerLayer(kLayerRing, "Ring");
    LayerTable::registerLayer(kLayerSeparator, "Separator");
    // Every pair is switched off first, so a new layer meets nothing until its pair is enabled
    // after this loop. Moving the enabling calls above it would undo them.
    for (int a = 0; a < PhysicsWorld::kLayerCount; ++a) {
        for (int b = 0; b < PhysicsWorld::kLayerCount; ++b)
            world.setLayerCollision(a, b, false);
    }
    // The ball dies on the pillars, the hook catches on them, and the ball's body is what
    // passes a separator. Nothing of the ball enters a ring's volume: the ring follows the
    // ball's path itself and judges the step that crosses it.
    world.setLayerCollision(kLayerPlayer, kLayerGround, true);
    // This pair is what brings Hook::onTriggerStay, and through it AttachHook(true); without it
    // the hook would fly through the pillars.
    world.setLayerCollision(kLayerHook, kLayerGround, true);
    world.setLayerCollision(kLayerPlayer, kLayerSeparator, true);
    world.setGravity(kGravity);
}

GameObject* buildPillarTemplate(Engine& engine) {
    GameObject* pillar = engine.createTemplate("Pillar");
    pillar->setLayer(kLayerGround);
    pillar->setLocalScale({kPillarWidth, kPillarHeight, kPillarDepth});
    // The pillar is solid while the ball and the hook are triggers, so a touch arrives as their
    // trigger callbacks: onTriggerEnter kills the ball, onTriggerStay makes the hook catch.
    pillar->addComponent<BoxCollider>()->setTrigger(false);
    Renderer* r = pillar->addComponent<Renderer>();
    r->shape = MeshShape::Box;
    r->setSharedMaterial(material("Pillar", {0.5f, 0.5f, 0.5f, 1}));

    // The far ground: a slab behind the pillar that carries the theme's darker shade.
    GameObject* far = engine.createObject("FarGround", pillar);
    // Position and scale are in the pillar's own scaled units: the slab is as wide and high as the
    // pillar, a fifth as deep, and centred 1.6 pillar depths behind it. It has no collider, so it
    // neither kills nor catches.
    far->setLocalPosition({0, 0, 1.6f});
    far->setLocalScale({1.0f, 1.0f, 0.2f});
    Renderer* fr = far->addComponent<Renderer>();
    fr->shape = MeshShape::Box;
    fr->setSharedMaterial(material("FarGround", {0.3f, 0.3f, 0.3f, 1}));
    far->addComponent<Underground>()->rend = fr;
    return pillar;
}

// Makes an emitter that fires once: no steady rate, one burst of `count`, no loop, fading to the
// same colour at zero alpha. The object comes back active, so a caller that wants it to wait must
// deactivate it, as all the callers here do.
GameObject* burst(Engine& engine, const char* name, GameObject* parent, Rgba color, int count,
                  float speed, float size) {
    GameObject* o = engine.createObject(name, parent);
    auto* p = o->addComponent<ParticleEmitter>();
    p->emission.rateOverTime = 0;
    p->emission.burst = count;
    p->main.loop = false;
    p->main.startSpeed = speed;
    p->main.startSize = size;
    p->main.startLifetime = 0.6f;
    p->main.startColor = color;
    p->main.endColor = {color.r, color.g, color.b, 0};
    p->main.gravityModifier = 0.3f;
    return o;
}

GameObject* buildRingTemplate(Engine& engine) {
    GameObject* ring = engine.createTemplate("Ring");
    ring->setLayer(kLayerRing);
    auto* trigger = ring->addComponent<BoxCollider>();
    trigger->setTrigger(true);
    trigger->setSize({kRingTriggerWidth, kRingTriggerHeight, 1});

    GameObject* inner = engine.createObject("InternalRing", ring);
    auto* innerSprite = inner->addComponent<SpriteRenderer>();
    innerSprite->sprite = sprite("ring_inner");
    innerSprite->size = {1.4f, 1.4f};
    innerSprite->color = {1, 0.85f, 0.3f, 1};

    GameObject* outer = engine.createObject("ExternalRing", ring);
    auto* outerSprite = outer->addComponent<SpriteRenderer>();
    outerSprite->sprite = sprite("ring_outer_default");
    outerSprite->size = {4.0f, 4.0f};

    // A smash breaks the inner ring into shards that darken as they fly apart.
    GameObject* innerFx = burst(engine, "InternalParticle", ring, {1, 0.9f, 0.4f, 1}, 24, 9, 0.35f);
    innerFx->addComponent<SelfDestroy>()->destructionTime = 2;
    for (int i = 0; i < 4; ++i) {
        GameObject* shard = engine.createObject("Shard", innerFx);
        // The shards sit at the corners of a square: i = 0 gives (-0.4, 0.4), 1 gives (0.4, 0.4),
        // 2 gives (-0.4, -0.4) and 3 gives (0.4, -0.4).
        shard->setLocalPosition({0.4f * float(i % 2 ? 1 : -1), 0.4f * float(i < 2 ? 1 : -1), 0});
        auto* s = shard->addComponent<SpriteRenderer>();
        s->sprite = sprite("ring_shard");
        s->size = {0.6f, 0.6f};
        shard->addComponent<RingShardEffect>();
    }
    // Switched off only after the shards are attached, so the burst and its shards wait together
    // under one object.
    innerFx->setActive(false);

    GameObject* outerFx =
        burst(engine, "ExternalParticle", ring, {0.7f, 0.95f, 1, 1}, 16, 6, 0.25f);
    outerFx->addComponent<SelfDestroy>()->destructionTime = 2;
    outerFx->setActive(false);

    auto* score = ring->addComponent<RingScore>();
    // RingScore gets both rings and both bursts by reference, so it does not depend on the names
    // of the children.
    score->internalRing = inner;
    score->externalRing = outer;
    score->internalParticle = innerFx;
    score->externalParticle = outerFx;
    score->externalRingSprite = outerSprite;
    ring->addComponent<RingEffect>();
    // A ring the ball passes outside its reach would otherwise stay until the next run. It
    // goes when it is as far behind as a tile that is recycled, never while it is ahead.
    ring->addComponent<LeftBehind>()->distanceBehind = 15;
    return ring;
}

GameObject* buildSeparatorTemplate(Engine& engine) {
    GameObject* sep = engine.createTemplate("LevelSeparator");
    sep->setLayer(kLayerSeparator);
    // Thin and very tall, so the ball crosses it at whatever height it flies within those 30
    // units.
    sep->setLocalScale({0.6f, 30, 1});
    auto* trigger = sep->addComponent<BoxCollider>();
    trigger->setTrigger(true);
    Renderer* r = sep->addComponent<Renderer>();
    r->shape = MeshShape::Quad;
    auto m = material("SeparatorStripes", {1, 1, 1, 0.55f}, false);
    auto tex = std::make_shared<Texture>();
    tex->name = "separator_stripes";
    m->mainTexture = tex;
    r->setSharedMaterial(m);
    auto* fx = sep->addComponent<LevelSeparatorEffect>();
    // The effect holds the same material object as the renderer, so what it changes there shows on
    // the stripes. A second material() call here would break that link.
    fx->material = m;
    fx->speedModifier = 0.8f;
    return sep;
}

void buildPlayer(Engine& engine) {
    const SoundTable& sounds = soundTable();

    GameObject* ball = engine.createObject("Player");
    ball->setTag("Player");
    ball->setLayer(kLayerPlayer);
    ball->setPosition(kBallStart);
    auto* body = ball->addComponent<Rigidbody>();
    body->freezeRotation = true;
    body->interpolate = true;
    auto* shape = ball->addComponent<SphereCollider>();
    shape->setRadius(kBallRadius);
    shape->setTrigger(true);
    Renderer* look = ball->addComponent<Renderer>();
    look->shape = MeshShape::Sphere;
    look->setSharedMaterial(material("Ball", {1, 0.97f, 0.9f, 1}, false));

    GameObject* halo = engine.createObject("Halo", ball);
    // A dark rim round the ball on its own plane, which the ball hides but for its edge: the
    // light ball shows on dark pillars, the rim on a light sky. It goes with the halo when
    // the ball dies.
    GameObject* rim = engine.createObject("Rim", halo);
    auto* rimSprite = rim->addComponent<SpriteRenderer>();
    rimSprite->sprite = sprite("ball_rim");
    rimSprite->size = {kBallRimSize, kBallRimSize};
    rimSprite->color = kOutline;
    auto* haloFx = halo->addComponent<ParticleEmitter>();
    haloFx->emission.rateOverTime = 12;
    haloFx->main.startSpeed = 0.2f;
    haloFx->main.startSize = 2.2f;
    haloFx->main.startLifetime = 0.5f;
    haloFx->main.startColor = {1, 0.9f, 0.6f, 0.35f};
    haloFx->main.endColor = {1, 0.8f, 0.4f, 0};
    haloFx->main.worldSpace = false;

    GameObject* fire = engine.createObject("FireTrail", ball);
    auto* fireFx = fire->addComponent<ParticleEmitter>();
    fireFx->emission.rateOverDistance = 20;
    fireFx->main.startSpeed = 0.8f;
    fireFx->main.startSize = 0.9f;
    fireFx->main.startLifetime = 0.45f;
    fireFx->main.startColor = {1, 0.62f, 0.15f, 0.9f};
    fireFx->main.endColor = {0.9f, 0.15f, 0.05f, 0};
    fireFx->main.maxParticles = 400;
    auto* fireLoop = fire->addComponent<AudioSource>();
    fireLoop->clip = sounds.fireLoop;
    fireLoop->loop = true;
    fireLoop->playOnAwake = true;
    fireLoop->volume = 0.35f;

    GameObject* explosion = burst(engine, "Explosion", ball, {1, 0.55f, 0.2f, 1}, 60, 12, 0.6f);
    explosion->setActive(false);

    GameObject* ropeStart = engine.createObject("Rope", ball);
    auto* line = ropeStart->addComponent<LineRenderer>();
    line->width = kRopeWidth;
    line->color = {1, 0.98f, 0.94f, 1};
    // The rope's dark border, on a child so that it goes with the rope.
    auto* border = engine.createObject("RopeOutline", ropeStart)->addComponent<LineRenderer>();
    border->width = kRopeOutlineWidth;
    border->color = kOutline;
    ropeStart->addComponent<LineToHook>()->outline = border;

    GameObject* hook = engine.createObject("Hook");
    hook->setLayer(kLayerHook);
    hook->setPosition(kBallStart);
    // The hook's body is pinned to the world wherever code puts it; the ball, fixed to it
    // at the catch, swings about that pin at the rope's length.
    auto* hookBody = hook->addComponent<Rigidbody>();
    hookBody->gravityScale = 0;
    hookBody->mass = 1;
    hook->addComponent<HingeJoint>();
    auto* hookShape = hook->addComponent<SphereCollider>();
    hookShape->setRadius(0.25f);
    hookShape->setTrigger(true);
    hook->addComponent<Hook>();

    auto* controller = ball->addComponent<PlayerController>();
    controller->hookRigid = hookBody;
    auto* death = ball->addComponent<PlayerDeathController>();
    death->haloParticle = halo;
    death->explosionParticle = explosion;
    ball->addComponent<PlayerEmpower>()->firePlayerParticle = fireFx;
    ball->addComponent<HoldUntilRunStarts>();
}

// The ghost of a run of before: a light, see-through disc with a faint rim, trail and rope.
// Made after the ball, so that it counts the ball's steps after the ball's controller.
void buildGhost(Engine& engine) {
    GameObject* ghost = engine.createObject("Ghost");
    GameObject* body = engine.createObject("GhostBody", ghost);
    auto* disc = body->addComponent<SpriteRenderer>();
    disc->sprite = sprite("ball_rim");
    disc->size = {2 * kBallRadius, 2 * kBallRadius};
    disc->color = {1, 0.97f, 0.9f, 0.55f};
    GameObject* rim = engine.createObject("GhostRim", body);
    rim->setLocalPosition({0, 0, 0.02f});
    auto* rimSprite = rim->addComponent<SpriteRenderer>();
    rimSprite->sprite = sprite("ball_rim");
    rimSprite->size = {kBallRimSize, kBallRimSize};
    rimSprite->color = {kOutline.r, kOutline.g, kOutline.b, 0.35f};
    auto* trail = body->addComponent<ParticleEmitter>();
    trail->emission.rateOverDistance = 10;
    trail->main.startSpeed = 0.4f;
    trail->main.startSize = 0.6f;
    trail->main.startLifetime = 0.35f;
    trail->main.startColor = {1, 0.75f, 0.45f, 0.25f};
    trail->main.endColor = {1, 0.6f, 0.3f, 0};
    trail->main.maxParticles = 120;
    body->setActive(false);
    auto* rope = engine.createObject("GhostRope", ghost)->addComponent<LineRenderer>();
    rope->width = kRopeWidth * 0.75f;
    rope->color = {1, 0.98f, 0.94f, 0.3f};
    rope->setEnabled(false);
    auto* gb = ghost->addComponent<GhostBall>();
    gb->look = body;
    gb->rope = rope;
    // In the day's corridor the ghost flies the best attempt at it.
    RunStreams* runs = engine.services().find<RunStreams>();
    if (runs && runs->runMode() == RunMode::daily) {
        gb->day = runs->runDate();
        gb->track = GhostBall::bestOfDay(gb->day, engine.prefs());
    }
}

void buildWorld(Engine& engine) {
    GameObject* spawnerObject = engine.createObject("WorldTileSpawner");
    auto* spawner = spawnerObject->addComponent<WorldTileSpawner>();
    spawner->baseTile = buildPillarTemplate(engine);
    spawner->templates = colorThemes();
    spawner->levelSeparator = buildSeparatorTemplate(engine);
    // Sixteen tiles behind the strip reach past the left edge of a 4:1 window.
    spawnerObject->addComponent<TileTrail>()->length = 16;

    GameObject* circles = engine.createObject("CirclesSpawner");
    circles->addComponent<CirclesSpawner>()->circleBase = buildRingTemplate(engine);

    // The best to beat stands across the corridor, through the pillars' depth so that they
    // hide all of it but the gap.
    GameObject* marker = engine.createObject("BestMarker");
    auto* post = marker->addComponent<SpriteRenderer>();
    post->sprite = sprite(kBestMarker.data());
    post->size = {1.2f, 30};
    post->color = {1, 0.82f, 0.32f, 0.85f};
    post->setEnabled(false);
    // Just behind the post, wider and dark: the post stays clear of a light sky.
    GameObject* edge = engine.createObject("BestMarkerOutline", marker);
    edge->setLocalPosition({0, 0, 0.05f});
    auto* outline = edge->addComponent<SpriteRenderer>();
    outline->sprite = sprite(kBestMarker.data());
    outline->size = {2.0f, 30};
    outline->color = {kOutline.r, kOutline.g, kOutline.b, 0.6f};
    outline->setEnabled(false);
    auto* best = marker->addComponent<BestMarker>();
    best->post = post;
    best->outline = outline;
    // In the day's corridor the best to beat is the day's.
    RunStreams* runs = engine.services().find<RunStreams>();
    if (runs && runs->runMode() == RunMode::daily) {
        std::optional<ReplaySummary> day = ReplayLibrary(engine.prefs()).bestOfDay(runs->runDate());
        best->bestToBeat = day ? day->distance : 0;
    }
}

void buildCameraAndLight(Engine& engine) {
    // The first theme's shade serves as both fog and background, so distant tiles fade into the
    // sky without an edge. The theme list must not be empty.
    Rgba sky = colorThemes().front().colAmbient;
    GameObject* env = engine.createObject("Environment");
    auto* settings = env->addComponent<RenderSettings>();
    settings->fog = true;
    settings->fogColor = sky;
    settings->fogStart = 40;
    settings->fogEnd = 150;

    GameObject* camera = engine.createObject("Main Camera");
    camera->setTag("MainCamera");
    // The same sum FollowPlayer makes every frame, so the view does not jump when following
    // begins.
    camera->setPosition(kBallStart + kCameraOffset);
    auto* cam = camera->addComponent<Camera>();
    cam->backgroundColor = sky;
    // Clears one bit of the mask, so this camera leaves out the shop's layer and keeps the others.
    cam->cullingMask &= ~(1u << kLayerShop);
    // Framed on the ball's plane: a landscape window sees as far as before, a phone held
    // upright gives up the width it cannot show for a corridor large enough to play.
    cam->safeDistance = -kCameraOffset.z;
    cam->safeMin = kCameraSafeMin;
    cam->safeMax = kCameraSafeMax;
    cam->safePivot = kCameraSafePivot;
    camera->addComponent<FollowPlayer>()->positionOffset = kCameraOffset;
}

void buildAds(Engine& engine, const SceneSettings& settings) {
    auto* ads = engine.createObject("AdNetworks")->addComponent<AdNetworks>();
    ads->AdService_Banner_ID = settings.bannerId;
    ads->AdService_Interstitial_ID = settings.interstitialId;
    ads->bannersPosition = settings.bannersPosition;
    // A network without an identifier has nothing to ask for.
    if (settings.bannerId.empty()) ads->bannerNetwork = AdNetworks::BannersNetwork::nothing;
    if (settings.interstitialId.empty())
        ads->interstitialNetwork = AdNetworks::InterstitialNetwork::nothing;

    auto* video = engine.createObject("VideoRewardAds")->addComponent<VideoRewardAds>();
    video->rewardVideoID = settings.rewardVideoId;
}

void buildGameFlow(Engine& engine) {
    GameObject* manager = engine.createObject("GameManager");
    manager->addComponent<ScoreHandler>();
    manager->addComponent<GameEventsCollection>();
    manager->addComponent<TavrikGameManager>();

    const SoundTable& sounds = soundTable();
    GameObject* soundsObject = engine.createObject("SoundsManager");
    GameObject* base = engine.createObject("BaseSource", soundsObject);
    auto* baseSource = base->addComponent<AudioSource>();
    baseSource->volume = 0.8f;
    auto* sm = soundsObject->addComponent<SoundsManager>();
    // Effects get a source of their own, apart from the music's, so their volumes and clips do not
    // interfere.
    sm->baseSource = baseSource;
    sm->gameSounds = sounds.gameSounds;

    GameObject* music = engine.createObject("BackgroundMusic");
    auto* musicSource = music->addComponent<AudioSource>();
    musicSource->clip = sounds.music;
    musicSource->loop = true;
    musicSource->volume = 0.45f;
    music->addComponent<BackgroundMusic>()->audio = musicSource;
}

void buildOutsideServices(Engine& engine, const SceneSettings& settings) {
    auto* rate = engine.createObject("RateUsPopup")->addComponent<RateUsPopup>();
    rate->showEveryXSeconds = settings.rateEverySeconds;
    rate->appleID = settings.appleId;
    rate->androidAppURL = settings.storeUrl;
    engine.createObject("RateManager")->addComponent<RateManager>()->androidAppStoreUrl =
        settings.storeUrl;
    engine.createObject("FBLikeToUnlock")->addComponent<FBLikeToUnlock>()->facebookURL =
        settings.pageUrl;
    auto* share = engine.createObject("ShareManager")->addComponent<ShareManager>();
    // Without a localization service the share message keeps its default. With one, the texts are
    // loaded first, so that the lookup can find the key.
    if (Localization* loc = engine.services().localization) {
        loadGameTexts(*loc);
        share->shareMessage = std::string(loc->text("share.message"));
    }
    // No caller in the game asks these two yet; they stand ready.
    engine.createObject("OneMinuteAd")->addComponent<OneMinuteAd>();
    auto* flag = engine.createObject("WebPlugin")->addComponent<WebPlugin>();
    flag->endpoint = settings.flagEndpoint;
    flag->bundleIdentifier = settings.bundleId;
    // The store address is also needed by the menu, which is found by name; a scene without that
    // object or component simply goes without it.
    if (GameObject* menu = engine.find("MainMenuGUI")) {
        if (auto* gui = menu->getComponent<MainMenuGUI>()) gui->storeUrl = settings.storeUrl;
    }
}

void buildScene(Engine& engine, const SceneSettings& settings) {
    setUpPhysics(engine);
    buildCameraAndLight(engine);
    buildGameFlow(engine);
    buildAds(engine, settings);
    buildPlayer(engine);
    buildGhost(engine);
    buildWorld(engine);
    buildScreens(engine);
    if (settings.feel) buildSmashFeel(engine);
    buildShop(engine);
    // After the screens: they pick the interface language the share text is read in.
    buildOutsideServices(engine, settings);
    // The sounds manager plays the fire loop that the ball carries.
    if (SoundsManager* sm = engine.find("SoundsManager")->getComponent<SoundsManager>()) {
        sm->fireloop = engine.find("FireTrail")->getComponent<AudioSource>();
    }
}

}  // namespace

// Builds with the default settings, for callers that have none to give.
void buildGameScene(Engine& engine) {
    buildScene(engine, SceneSettings{});
}

SceneBuilder gameSceneBuilder(SceneSettings settings) {
    // The builder owns its settings, so it can outlive the caller's and be run again with the same
    // values; buildScene() takes them as const.
    return [settings = std::move(settings)](Engine& e) { buildScene(e, settings); };
}

}  // namespace tvk

#pragma once

#include "platform/render/gl_api.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/render/gl_camera.h"
#include "platform/render/gl_meshes.h"
#include "platform/render/gl_program.h"
#include "platform/render/gl_scene.h"
#include "platform/render/gl_textures.h"
#include "platform/ui/draw_list.h"

namespace tvk {

struct GlRendererConfig {
    PictureSource pictures;
    // The picture of an emitter that has no sprite of its own.
    std::string particlePicture;
    // Multisampling wanted where the device can afford it; a software renderer, which pays
    // for every sample on the CPU, draws without.
    int samples = 4;
};

// Whether a GL_RENDERER string names a renderer that draws on the CPU.
bool softwareRenderer(std::string_view renderer);

// Draws the frame with OpenGL 3.3 core: the world through every enabled camera in depth
// order, each into its own viewport with its own clear, then the UI draw list over it. Needs the GL
// context current on the calling thread for its whole life.
class GlRenderer final : public FrameRenderer {
  public:
    using UiSource = std::function<void(Engine&, int width, int height, UiDrawList&)>;

    // Null, with the reason, when the context lacks what the shaders need.
    static std::unique_ptr<GlRenderer> create(GlRendererConfig config, std::string* error);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // The drawable size in pixels; set it whenever the window reports a change.
    void setFramebufferSize(int width, int height);
    // Fills the frame's UI list, replacing what it holds: the same list comes back every
    // frame so that its memory is reused. Without a source no UI is drawn.
    void setUiSource(UiSource source) { uiSource_ = std::move(source); }

    void render(Engine& engine) override;

    // Of the last frame.
    int drawCalls() const { return worldDrawCalls_ + uiDrawCalls_; }
    int worldDrawCalls() const { return worldDrawCalls_; }
    int uiDrawCalls() const { return uiDrawCalls_; }
    // The first GL error the last frame raised, or GL_NO_ERROR.
    GLenum lastError() const { return lastError_; }
    // The camera of the last frame, for turning pointer pixels into world points.
    const CameraView& lastView() const { return view_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Samples per pixel of the frame: 0 draws straight into the window's framebuffer.
    int samples() const { return samples_; }
    // Chooses again, whatever the device; clamped to what it offers.
    void setSamples(int samples);
    // After the context was lost and given back: every program, buffer and texture went with
    // the old one, so all are made again (pictures as they are next drawn). False, with the
    // reason, when the new context cannot run the shaders.
    bool rebuild(std::string* error);

  private:
    explicit GlRenderer(GlRendererConfig config);
    bool init(std::string* error);

    void drawWorld();
    void drawMeshes(size_t firstGroup, size_t endGroup);
    void drawLines();
    void drawParticles();
    void drawUi();
    void setFrameUniforms(const GlProgram& program, const RenderSettings* settings);
    void upload(GLuint buffer, size_t& capacity, const void* data, size_t bytes);
    // The multisampled target of the frame, made or resized as needed; 0 for none.
    GLuint target();
    void dropTarget();

    GlRendererConfig config_;
    GlTextureCache textures_;
    GlProgram meshProgram_, plainMeshProgram_, particleProgram_, lineProgram_, uiProgram_;
    GlMesh box_, sphere_, quad_;
    GLuint meshInstances_ = 0, particleInstances_ = 0, lineInstances_ = 0, uiVertices_ = 0;
    size_t meshCapacity_ = 0, particleCapacity_ = 0, lineCapacity_ = 0, uiCapacity_ = 0;
    GLuint particleVao_ = 0, lineVao_ = 0, uiVao_ = 0;

    int width_ = 1, height_ = 1;
    int samples_ = 0;
    GLuint targetFbo_ = 0, targetColor_ = 0, targetDepth_ = 0;
    int targetWidth_ = 0, targetHeight_ = 0, targetSamples_ = 0;
    UiSource uiSource_;
    UiDrawList ui_;
    std::vector<UiVertex> uiScratch_;
    SceneFrame frame_;
    std::vector<Camera*> cameras_;  // this frame's, in drawing order
    CameraView view_;               // the main camera's, when it was last drawn
    CameraView drawView_;           // the camera being drawn
    int worldDrawCalls_ = 0;
    int uiDrawCalls_ = 0;
    GLenum lastError_ = GL_NO_ERROR;
};

}  // namespace tvk

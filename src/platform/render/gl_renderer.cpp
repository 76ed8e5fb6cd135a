/*
 * Turns one engine's scene into a finished frame in the window's framebuffer. render() picks and
 * orders the cameras, has collectScene() refill the one shared SceneFrame for each, and
 * drawWorld() must draw that list before the next camera overwrites it; the UI triangles follow
 * once, over everything. With multisampling on, all this goes to an offscreen target that is
 * resolved into the window at the end. Buffers, vertex arrays and programs are made in init(),
 * which runs at creation and again after a lost context. The draw methods lean on GL state left by
 * one another, such as the active texture unit and the depth mask, so their order matters.
 */
#include "platform/render/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/core/log.h"
#include "platform/engine/game_object.h"

namespace tvk {

namespace {

// With a buffer bound to GL_ARRAY_BUFFER, glVertexAttribPointer reads its pointer argument as a
// byte offset into that buffer, hence the cast.
const void* byteOffset(size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

// Points an instanced float attribute at `offset` bytes into the bound array buffer.
void instanceAttribute(GLuint location, GLint size, GLsizei stride, size_t offset) {
    // The setup is recorded in the bound vertex array and takes in the buffer bound at this
    // moment, so both must be bound before the call. Divisor 1 moves the attribute on once per
    // instance instead of once per vertex.
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride, byteOffset(offset));
    glVertexAttribDivisor(location, 1);
}

// Straight alpha for colour; the framebuffer's own alpha stays opaque for screenshots.
void blending(bool on) {
    if (on) {
        glEnable(GL_BLEND);
        // Alpha has factors of its own: a source alpha of 0.25 over an opaque pixel gives 0.25 * 1
        // + 1 * 0.75 = 1. With the colour factors it would give 0.25 * 0.25 + 0.75 = 0.8125, and
        // the frame would turn see-through.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
}

}  // namespace

bool softwareRenderer(std::string_view renderer) {
    // Matches a part of the string, case and all, since drivers add details around the name:
    // "llvmpipe (LLVM ...)" still counts.
    for (std::string_view name : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast",
                                  "Software Renderer", "GDI Generic"}) {
        if (renderer.find(name) != std::string_view::npos) return true;
    }
    return false;
}

// textures_ reads the member config_, not the parameter, which has been moved from by then. This
// works because the class declares config_ before textures_, and members are initialised in that
// order.
GlRenderer::GlRenderer(GlRendererConfig config)
    : config_(std::move(config)), textures_(config_.pictures) {}

std::unique_ptr<GlRenderer> GlRenderer::create(GlRendererConfig config, std::string* error) {
    std::unique_ptr<GlRenderer> r(new GlRenderer(std::move(config)));
    // On failure the unique_ptr destroys the half-built renderer, so the destructor has to cope
    // with names that are still 0.
    if (!r->init(error)) return nullptr;
    return r;
}

bool GlRenderer::init(std::string* error) {
    if (!glContextUsable(error)) return false;
    // The chain stops at the first program that fails, so the error text is that program's. The
    // mesh programs share kMeshInputs as their first part, which lets drawMeshes() feed both with
    // one attribute layout.
    if (!meshProgram_.build({shaders::kMeshInputs, shaders::kMeshVertex}, shaders::kPictureFragment,
                            error) ||
        !plainMeshProgram_.build({shaders::kMeshInputs, shaders::kPlainMeshVertex},
                                 shaders::kPlainMeshFragment, error) ||
        !particleProgram_.build({shaders::kParticleVertex}, shaders::kPictureFragment, error) ||
        !lineProgram_.build({shaders::kLineVertex}, shaders::kPictureFragment, error) ||
        !uiProgram_.build({shaders::kUiVertex}, shaders::kUiFragment, error)) {
        return false;
    }
    textures_.init();
    box_.build(MeshShape::Box);
    sphere_.build(MeshShape::Sphere);
    quad_.build(MeshShape::Quad);

    GLuint buffers[4];
    glGenBuffers(4, buffers);
    meshInstances_ = buffers[0];
    particleInstances_ = buffers[1];
    lineInstances_ = buffers[2];
    uiVertices_ = buffers[3];

    GLuint vaos[3];
    glGenVertexArrays(3, vaos);
    particleVao_ = vaos[0];
    lineVao_ = vaos[1];
    uiVao_ = vaos[2];

    // The line and UI arrays are described once, here: their draws read the buffer from byte 0,
    // and upload() replaces the store but keeps the buffer's name. particleVao_ stays blank
    // because drawParticles() points it anew for each emitter.
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineInstances_);
    const GLsizei lineStride = sizeof(LineInstance);
    instanceAttribute(0, 3, lineStride, offsetof(LineInstance, a));
    instanceAttribute(1, 3, lineStride, offsetof(LineInstance, b));
    instanceAttribute(2, 1, lineStride, offsetof(LineInstance, width));
    instanceAttribute(3, 4, lineStride, offsetof(LineInstance, color));

    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVertices_);
    const GLsizei uiStride = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, uiStride, byteOffset(offsetof(UiVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, uiStride, byteOffset(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, uiStride,
                          byteOffset(offsetof(UiVertex, color)));
    glBindVertexArray(0);

    // Uniform values belong to the program and survive switching, so the sampler is tied to
    // texture unit 0 once. glUniform calls act on the program in use, hence glUseProgram first; a
    // uniform the program lacks has location -1, which GL ignores.
    for (const GlProgram* p :
         {&meshProgram_, &plainMeshProgram_, &particleProgram_, &lineProgram_, &uiProgram_}) {
        glUseProgram(p->id());
        glUniform1i(p->uniform("uTexture"), 0);
    }
    glUseProgram(0);
    const GLubyte* name = glGetString(GL_RENDERER);
    bool software = name && softwareRenderer(reinterpret_cast<const char*>(name));
    // Has to follow the context check, as it asks the driver for its limit. A software renderer
    // gets 0 whatever the config wants.
    setSamples(software ? 0 : config_.samples);
    // Clockwise triangles count as front faces. Only the winding is fixed here; drawMeshes()
    // switches culling on and off for each group.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    // Equal depth passes, so of two surfaces at exactly the same depth the one drawn later shows.
    glDepthFunc(GL_LEQUAL);

    // GL holds errors until they are asked for, so this one check covers all the calls above.
    GLenum e = glGetError();
    if (e != GL_NO_ERROR) {
        if (error) *error = "GL error " + std::to_string(e) + " while setting up";
        return false;
    }
    return true;
}

bool GlRenderer::rebuild(std::string* error) {
    // The old names mean nothing to the new context; deleting them would only raise errors.
    textures_.forget();
    // Each object forgets its name instead of deleting it. The new context may hand out the same
    // numbers again, and a late delete would then hit a live object.
    for (GlProgram* p :
         {&meshProgram_, &plainMeshProgram_, &particleProgram_, &lineProgram_, &uiProgram_}) {
        p->forget();
    }
    for (GlMesh* m : {&box_, &sphere_, &quad_})
        m->forget();
    meshInstances_ = particleInstances_ = lineInstances_ = uiVertices_ = 0;
    meshCapacity_ = particleCapacity_ = lineCapacity_ = uiCapacity_ = 0;
    particleVao_ = lineVao_ = uiVao_ = 0;
    // Zeroed by hand and not through dropTarget(), which would delete. With targetFbo_ at 0 the
    // next target() makes a new one.
    targetFbo_ = targetColor_ = targetDepth_ = 0;
    targetWidth_ = targetHeight_ = targetSamples_ = 0;
    // What the frames drawn while it was gone raised.
    while (glGetError() != GL_NO_ERROR) {
    }
    return init(error);
}

GlRenderer::~GlRenderer() {
    // Deleting the name 0 does nothing in GL, so this also serves a renderer whose init() stopped
    // before the buffers were made.
    dropTarget();
    GLuint buffers[4] = {meshInstances_, particleInstances_, lineInstances_, uiVertices_};
    glDeleteBuffers(4, buffers);
    GLuint vaos[3] = {particleVao_, lineVao_, uiVao_};
    glDeleteVertexArrays(3, vaos);
}

void GlRenderer::setFramebufferSize(int width, int height) {
    // At least 1 by 1, so a minimised window reporting 0 leaves a target that can still be made.
    // No GL call happens here; target() notices the new size at the next render().
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
}

void GlRenderer::setSamples(int samples) {
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    // With a limit of 8, a wish of 4 stays 4 and 16 becomes 8; negative wishes become 0. One
    // sample has nothing to resolve, so 1 is turned into 0 and spares the offscreen target and the
    // copy.
    samples_ = std::clamp(samples, 0, int(most));
    if (samples_ == 1) samples_ = 0;
}

void GlRenderer::dropTarget() {
    if (targetFbo_) glDeleteFramebuffers(1, &targetFbo_);
    GLuint buffers[2] = {targetColor_, targetDepth_};
    if (targetColor_ || targetDepth_) glDeleteRenderbuffers(2, buffers);
    targetFbo_ = targetColor_ = targetDepth_ = 0;
    targetWidth_ = targetHeight_ = targetSamples_ = 0;
}

GLuint GlRenderer::target() {
    // Multisampling may have been switched off since the last frame, so a target left from before
    // is freed here.
    if (samples_ == 0) {
        if (targetFbo_) dropTarget();
        return 0;
    }
    // Reused only while size and sample count both match what it was made for; a resize or a
    // setSamples() call leads to a new one.
    if (targetFbo_ && targetWidth_ == width_ && targetHeight_ == height_ &&
        targetSamples_ == samples_)
        return targetFbo_;
    dropTarget();
    glGenFramebuffers(1, &targetFbo_);
    GLuint buffers[2];
    glGenRenderbuffers(2, buffers);
    targetColor_ = buffers[0];
    targetDepth_ = buffers[1];
    glBindRenderbuffer(GL_RENDERBUFFER, targetColor_);
    // Colour and depth get the same sample count, without which the framebuffer would not be
    // complete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width_, height_);
    glBindRenderbuffer(GL_RENDERBUFFER, targetDepth_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, width_,
                                     height_);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, targetFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, targetColor_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, targetDepth_);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        // The device cannot multisample at this size: frames go straight to the window.
        dropTarget();
        // Also keeps the failed attempt from being repeated every frame: target() returns at its
        // first test until setSamples() asks for samples again.
        samples_ = 0;
        return 0;
    }
    targetWidth_ = width_;
    targetHeight_ = height_;
    targetSamples_ = samples_;
    return targetFbo_;
}

void GlRenderer::upload(GLuint buffer, size_t& capacity, const void* data, size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // `capacity` is the caller's field for this very buffer and only grows here, at least
    // doubling: from 1000 bytes, a need of 1200 gives 2000 and a need of 5000 gives 5000. That
    // keeps a slowly growing scene from changing the store's size each frame.
    if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
    // Orphaning: the driver hands a fresh store instead of waiting on the last frame's.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    // The buffer stays bound to GL_ARRAY_BUFFER on return. An empty upload still renews the store
    // but copies nothing, so `data` may then be null.
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), data);
}

void GlRenderer::render(Engine& engine) {
    worldDrawCalls_ = 0;
    uiDrawCalls_ = 0;
    const GLuint fbo = target();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, width_, height_);
    // glClear obeys the depth mask: with writes off, the depth buffer would keep its old contents.
    glDepthMask(GL_TRUE);

    // Every enabled camera of this engine in increasing depth; ties keep creation order.
    cameras_.clear();
    for (Camera* c : Camera::all()) {
        if (c && c->alive() && &c->engine() == &engine && c->isActiveAndEnabled())
            cameras_.push_back(c);
    }
    // An insertion sort, stable and without the scratch buffer std::stable_sort takes from
    // the heap every frame; a scene has a handful of cameras.
    for (size_t i = 1; i < cameras_.size(); ++i) {
        // The strict comparison is what keeps ties in place: depths 1, 0, 0 end as 0, 0, 1 with
        // the two zeros in their old order.
        for (size_t j = i; j > 0 && cameras_[j]->depth < cameras_[j - 1]->depth; --j)
            std::swap(cameras_[j], cameras_[j - 1]);
    }
    // A camera that fills the whole window with its own colour hides every camera below
    // it: those are not drawn at all.
    size_t first = 0;
    bool covered = false;
    // Goes from the topmost camera down and stops at the first that covers. If the middle one of
    // three fills the window with a solid colour, first becomes 1 and camera 0 is skipped. A
    // viewport with x 0 and w 0.5 fails, as 0.5 is below 1.
    for (size_t i = cameras_.size(); i-- > 0 && !covered;) {
        const Camera& c = *cameras_[i];
        const ViewportRect& r = c.viewport;
        bool full = r.x <= 0 && r.y <= 0 && r.x + r.w >= 1 && r.y + r.h >= 1;
        covered = full && c.clearFlags == Camera::ClearFlags::SolidColor;
        if (covered) first = i;
    }
    // No camera is sure to paint every pixel, so the whole target starts black. `first` is still 0
    // here and all cameras are drawn.
    if (!covered) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    frame_.clear();
    for (size_t i = first; i < cameras_.size(); ++i) {
        const Camera& camera = *cameras_[i];
        int x, y, w, h;
        camera.viewportPixels(width_, height_, x, y, w, h);
        glViewport(x, y, w, h);
        if (camera.clearFlags != Camera::ClearFlags::Nothing) {
            // The clear keeps to the viewport, so a camera in a corner leaves the rest.
            glEnable(GL_SCISSOR_TEST);
            // glClear ignores the viewport and heeds only the scissor box. The test goes off again
            // below because it would also cut later draws, clears and the final copy.
            glScissor(x, y, w, h);
            // Depth goes even when the colour stays, so this camera's shapes cover what earlier
            // cameras drew. With ClearFlags::Nothing both stay, and its shapes are tested against
            // the earlier depths.
            GLbitfield bits = GL_DEPTH_BUFFER_BIT;
            if (camera.clearFlags == Camera::ClearFlags::SolidColor) {
                Rgba bg = camera.backgroundColor;
                glClearColor(bg.r, bg.g, bg.b, 1);
                bits |= GL_COLOR_BUFFER_BIT;
            }
            glClear(bits);
            glDisable(GL_SCISSOR_TEST);
        }
        drawView_ = camera.drawnView(width_, height_);
        // Written only when the main camera is really drawn. While it is disabled or hidden below
        // a covering camera, lastView() keeps returning the older view.
        if (&camera == Camera::main.get()) view_ = drawView_;
        collectScene(engine, drawView_, frame_, camera.cullingMask);
        // The list also names pictures of shapes outside the view, so the cache is asked for those
        // too and not just for what the draws bind.
        for (std::string_view picture : frame_.pictures)
            textures_.byName(picture);
        drawWorld();
    }
    glViewport(0, 0, width_, height_);

    // The source replaces the list's contents and reuses its memory from frame to frame.
    ui_.width = width_;
    ui_.height = height_;
    if (uiSource_) {
        uiSource_(engine, width_, height_, ui_);
    } else {
        ui_.clear();
    }
    drawUi();
    if (fbo) {
        // Resolved into the window's framebuffer, where swaps and screenshots find it.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // A multisampled source needs equal rectangles on both sides, so this copy cannot scale.
        // Only colour is resolved; the window's depth buffer is left as it was.
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    textures_.sweep();
    if (Log* log = engine.services().log) {
        for (const std::string& name : textures_.takeMissing())
            log->debug("render: no picture named \"" + name + "\"; drawn white");
    }
    // The first error is kept and the rest are drained, so that the next frame does not report
    // this one's.
    lastError_ = glGetError();
    while (glGetError() != GL_NO_ERROR) {
    }
}

// The program must already be in use, since glUniform calls act on the current one. Null settings
// mean no fog.
void GlRenderer::setFrameUniforms(const GlProgram& program, const RenderSettings* settings) {
    glUniformMatrix4fv(program.uniform("uViewProjection"), 1, GL_FALSE,
                       drawView_.viewProjection.data());
    glUniform3f(program.uniform("uEye"), drawView_.eye.x, drawView_.eye.y, drawView_.eye.z);
    bool fog = settings && settings->fog;
    glUniform1i(program.uniform("uFogOn"), fog ? 1 : 0);
    if (fog) {
        Rgba c = settings->fogColor;
        // Fog from 10 to 60 has a range of 50 and an inverse of 0.02. A range of zero or less
        // takes the large fixed inverse, which avoids dividing by zero or a negative slope.
        float range = settings->fogEnd - settings->fogStart;
        // An empty range fogs everything past the start at once.
        float inverse = range > 1e-4f ? 1.f / range : 1e4f;
        glUniform3f(program.uniform("uFogColor"), c.r, c.g, c.b);
        glUniform1f(program.uniform("uFogStart"), settings->fogStart);
        glUniform1f(program.uniform("uFogInvRange"), inverse);
    }
}

void GlRenderer::drawWorld() {
    const RenderSettings* settings = RenderSettings::current.get();
    glEnable(GL_DEPTH_TEST);

    Vec3 light = settings ? settings->lightDirection : Vec3{-0.3f, -1, 0.5f};
    float length = light.length();
    // The shaders get the direction towards the light, so the vector is flipped as it is
    // normalised: (0, -2, 0) becomes (0, 1, 0). One too short to normalise counts as light from
    // straight above.
    Vec3 toLight = length > 1e-6f ? light * (-1 / length) : Vec3{0, 1, 0};
    Rgba ambient = settings ? settings->ambientLight : Rgba{0.4f, 0.4f, 0.4f, 1};
    // drawMeshes() switches between these two programs by picture, and each keeps its own
    // uniforms, so both are filled beforehand.
    for (const GlProgram* p : {&plainMeshProgram_, &meshProgram_}) {
        glUseProgram(p->id());
        setFrameUniforms(*p, settings);
        glUniform3f(p->uniform("uToLight"), toLight.x, toLight.y, toLight.z);
        glUniform3f(p->uniform("uAmbient"), clamp01(ambient.r), clamp01(ambient.g),
                    clamp01(ambient.b));
    }
    // One upload serves both drawMeshes() calls; the groups are ranges within this buffer.
    upload(meshInstances_, meshCapacity_, frame_.meshes.data(),
           frame_.meshes.size() * sizeof(MeshInstance));

    // Opaque shapes, then the lines, then what blends: sprites, see-through shapes, particles.
    auto firstBlended = std::find_if(frame_.meshGroups.begin(), frame_.meshGroups.end(),
                                     [](const MeshGroup& g) { return g.blended; });
    // Relies on collectScene() putting all opaque groups first. With three opaque and two blended
    // groups the split is 3; with none blended it is the group count, and the second drawMeshes()
    // call has an empty range.
    size_t split = size_t(firstBlended - frame_.meshGroups.begin());
    drawMeshes(0, split);
    drawLines();
    drawMeshes(split, frame_.meshGroups.size());
    drawParticles();

    // Particles and blended meshes leave depth writes off. The next camera's clear would then not
    // reach the depth buffer.
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    blending(false);
    glBindVertexArray(0);
}

void GlRenderer::drawMeshes(size_t firstGroup, size_t endGroup) {
    const GLsizei stride = sizeof(MeshInstance);
    // Stands before the loop so that it holds even for an empty range: drawLines() and
    // drawParticles() bind their textures without choosing a unit.
    glActiveTexture(GL_TEXTURE0);
    // No linked program has the name 0, so the first group always selects its own. It cannot be
    // carried over between calls, because drawLines() may change the program in between.
    GLuint program = 0;
    for (size_t i = firstGroup; i < endGroup; ++i) {
        const MeshGroup& g = frame_.meshGroups[i];
        // Without a picture the texture would be plain white: the program that reads none.
        GLuint wanted = g.picture.empty() ? plainMeshProgram_.id() : meshProgram_.id();
        if (wanted != program) glUseProgram(program = wanted);
        const GlMesh& mesh = g.shape == MeshShape::Box      ? box_
                             : g.shape == MeshShape::Sphere ? sphere_
                                                            : quad_;
        blending(g.blended);
        // Blended shapes are tested against depth but do not write it, so they cannot hide one
        // another.
        glDepthMask(g.blended ? GL_FALSE : GL_TRUE);
        // A quad and a sprite show from both sides; closed shapes only need their front.
        if (g.shape == MeshShape::Quad) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
        }
        glBindVertexArray(mesh.vao());
        glBindBuffer(GL_ARRAY_BUFFER, meshInstances_);
        // GL 3.3 core has no draw call that starts at a given instance, so the attributes are
        // moved instead: a group with first 10 starts 10 * sizeof(MeshInstance) bytes in, and its
        // instance 0 reads that entry.
        size_t base = size_t(g.first) * sizeof(MeshInstance);
        instanceAttribute(3, 3, stride, base + offsetof(MeshInstance, position));
        instanceAttribute(4, 3, stride, base + offsetof(MeshInstance, scale));
        instanceAttribute(5, 4, stride, base + offsetof(MeshInstance, rotation));
        instanceAttribute(6, 4, stride, base + offsetof(MeshInstance, color));
        instanceAttribute(7, 4, stride, base + offsetof(MeshInstance, extra));
        if (!g.picture.empty()) glBindTexture(GL_TEXTURE_2D, textures_.byName(g.picture));
        glDrawArraysInstanced(GL_TRIANGLES, 0, mesh.vertexCount(), GLsizei(g.count));
        ++worldDrawCalls_;
    }
}

void GlRenderer::drawLines() {
    if (frame_.lines.empty()) return;
    glUseProgram(lineProgram_.id());
    setFrameUniforms(lineProgram_, RenderSettings::current.get());
    glUniform3f(lineProgram_.uniform("uUp"), drawView_.up.x, drawView_.up.y, drawView_.up.z);
    upload(lineInstances_, lineCapacity_, frame_.lines.data(),
           frame_.lines.size() * sizeof(LineInstance));
    blending(true);
    // Lines blend but still write depth, so sprites and particles drawn afterwards do not show
    // through a nearer line.
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(lineVao_);
    // Lines share kPictureFragment with the pictured meshes, so a texture has to be bound even
    // though a line has no picture.
    glBindTexture(GL_TEXTURE_2D, textures_.white());
    // All line attributes advance per instance, so the four corners of a line differ only in
    // gl_VertexID.
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(frame_.lines.size()));
    ++worldDrawCalls_;
}

void GlRenderer::drawParticles() {
    if (frame_.emitters.empty()) return;
    glUseProgram(particleProgram_.id());
    setFrameUniforms(particleProgram_, RenderSettings::current.get());
    glUniform3f(particleProgram_.uniform("uRight"), drawView_.right.x, drawView_.right.y,
                drawView_.right.z);
    glUniform3f(particleProgram_.uniform("uUp"), drawView_.up.x, drawView_.up.y, drawView_.up.z);
    // All emitters share one upload; each then draws its own range by shifting the attribute
    // offsets, as the mesh groups do.
    upload(particleInstances_, particleCapacity_, frame_.particles.data(),
           frame_.particles.size() * sizeof(ParticleInstance));
    blending(true);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(particleVao_);
    const GLsizei stride = sizeof(ParticleInstance);
    for (const EmitterGroup& e : frame_.emitters) {
        size_t base = size_t(e.first) * sizeof(ParticleInstance);
        instanceAttribute(0, 3, stride, base + offsetof(ParticleInstance, center));
        instanceAttribute(1, 1, stride, base + offsetof(ParticleInstance, size));
        instanceAttribute(2, 4, stride, base + offsetof(ParticleInstance, color));
        // An emitter without a picture adds no name to frame_.pictures, so the configured one is
        // first asked for here.
        std::string_view picture = e.picture.empty() ? config_.particlePicture : e.picture;
        glBindTexture(GL_TEXTURE_2D, textures_.byName(picture));
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(e.count));
        ++worldDrawCalls_;
    }
}

void GlRenderer::drawUi() {
    // The batches are joined into one array, so the whole UI needs a single upload and each batch
    // is a range of it. Keeping the vector between frames reuses its memory.
    uiScratch_.clear();
    for (const UiBatch& b : ui_.batches)
        uiScratch_.insert(uiScratch_.end(), b.vertices.begin(), b.vertices.end());
    if (uiScratch_.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    blending(true);
    glUseProgram(uiProgram_.id());
    // A source may set its own layout size in the list; a zero or negative one falls back to the
    // framebuffer's.
    float w = float(ui_.width > 0 ? ui_.width : width_);
    float h = float(ui_.height > 0 ? ui_.height : height_);
    glUniform2f(uiProgram_.uniform("uScreen"), w, h);
    upload(uiVertices_, uiCapacity_, uiScratch_.data(), uiScratch_.size() * sizeof(UiVertex));
    glBindVertexArray(uiVao_);
    glActiveTexture(GL_TEXTURE0);
    GLint first = 0;
    for (const UiBatch& b : ui_.batches) {
        // A trailing partial triangle is dropped rather than read past.
        GLsizei count = GLsizei(b.vertices.size() / 3 * 3);
        if (count > 0) {
            glBindTexture(GL_TEXTURE_2D, textures_.forImage(b.image));
            glDrawArrays(GL_TRIANGLES, first, count);
            ++uiDrawCalls_;
        }
        // Advances by the full batch, leftover vertices included, since those were copied too.
        // After a batch of 7, of which 6 are drawn, the next one starts at 7.
        first += GLint(b.vertices.size());
    }
    blending(false);
    glBindVertexArray(0);
}

}  // namespace tvk

#include "platform/render/gl_device.h"

#ifdef __ANDROID__
#include <GLES3/gl3.h>  // the phone's own GLES 3.0; every call here is in it
#else
#include <epoxy/gl.h>
#endif

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "platform/core/log.h"
#include "platform/render/draw2d.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"

namespace apex {
namespace {

// ---- Shaders (one source for GLSL 3.30 core and GLSL ES 3.00) ----

// One source, built per material kind: LIT (sun and ambient), TEXTURED, REFLECT (a cube map,
// lit only) and SHADOW_TAPS (0, 1 or 4 lookups into the sun's map, lit only). A software
// rasteriser runs both sides of every branch, so what a material does not use is compiled out.
const char* kLitVert = R"(
#ifndef SHADOW_TAPS
#define SHADOW_TAPS 0
#endif
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec4 uTexST;
uniform mat4 uLightVP;
uniform vec4 uDiffuse;
out vec4 vColor;
#ifdef TEXTURED
out vec2 vUV;
#endif
#ifdef LIT
out vec3 vNormal;
#endif
#ifdef REFLECT
out vec3 vWorld;
#endif
#if SHADOW_TAPS > 0
out vec4 vShadow;
#endif
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
#ifdef REFLECT
    vWorld = w.xyz;
#endif
#if SHADOW_TAPS > 0
    vShadow = uLightVP * w;
#endif
#ifdef LIT
    vNormal = uNormalMat * aNormal;
#endif
#ifdef TEXTURED
    vUV = aUV * uTexST.xy + uTexST.zw;
#endif
    // The material's colour rides on the vertex colour: a software rasteriser copies its whole
    // fragment state (tens of kilobytes) whenever a uniform the fragment side reads changes.
    vColor = aColor * uDiffuse;
    gl_Position = uViewProj * w;
}
)";

const char* kLitFrag = R"(
#ifndef SHADOW_TAPS
#define SHADOW_TAPS 0
#endif
in vec4 vColor;
#ifdef TEXTURED
in vec2 vUV;
uniform sampler2D uMainTex;
#endif
#ifdef LIT
in vec3 vNormal;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
#endif
#ifdef REFLECT
in vec3 vWorld;
uniform samplerCube uReflect;
uniform float uReflectStrength;
uniform vec3 uCameraPos;
#endif
#if SHADOW_TAPS > 0
in vec4 vShadow;
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;
uniform vec4 uShadowWindow;  // the part of the repeating map that holds the sun's box
uniform vec2 uShadowBias;    // constant, and per unit of slope to the sun
#endif
out vec4 fragColor;
#if SHADOW_TAPS > 0
float Lightness(float ndl) {
    if (ndl <= 0.0) return 1.0;
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= uShadowWindow.x || p.x >= uShadowWindow.z || p.y <= uShadowWindow.y || p.y >= uShadowWindow.w ||
        p.z >= 1.0)
        return 1.0;
    float bias = uShadowBias.x + uShadowBias.y * min(sqrt(1.0 - ndl * ndl) / ndl, 4.0);
#if SHADOW_TAPS == 1
    // One bilinear compare tap: a 2x2 texel edge, for the cheaper qualities.
    return texture(uShadowMap, vec3(p.xy, p.z - bias));
#else
    // Four bilinear compare taps: a soft 3x3 texel edge for a third of the cost of nine.
    float s = 0.0;
    s += texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, p.z - bias));
    s += texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * uShadowTexel, p.z - bias));
    s += texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * uShadowTexel, p.z - bias));
    s += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * uShadowTexel, p.z - bias));
    return s * 0.25;
#endif
}
#endif
void main() {
#ifdef TEXTURED
    vec4 base = texture(uMainTex, vUV) * vColor;
#else
    vec4 base = vColor;
#endif
    vec3 c = base.rgb;
#ifdef LIT
    vec3 n = normalize(vNormal);
    float d = max(dot(n, -uLightDir), 0.0);
#if SHADOW_TAPS > 0
    d *= Lightness(d);
#endif
    c = base.rgb * (uAmbient + uLightColor * d);
#ifdef REFLECT
    vec3 r = reflect(normalize(vWorld - uCameraPos), n);
    c = mix(c, texture(uReflect, r).rgb, uReflectStrength);
#endif
#endif
    fragColor = vec4(c, base.a);
}
)";

// What a lit-shader build compiles in: the #define lines for one variant key.
enum LitFeature : int { kLit = 1, kTextured = 2, kReflect = 4, kOneTap = 8, kFourTaps = 16 };
// The bits become macros in front of the shader text: key 11 is kLit | kTextured | kOneTap and
// gives LIT, TEXTURED and SHADOW_TAPS 1. A key holds at most one of the two tap bits, since both
// would define SHADOW_TAPS twice; with neither, the shader falls back to 0.
std::string LitDefines(int key) {
    std::string d;
    if (key & kLit) d += "#define LIT\n";
    if (key & kTextured) d += "#define TEXTURED\n";
    if (key & kReflect) d += "#define REFLECT\n";
    if (key & kOneTap) d += "#define SHADOW_TAPS 1\n";
    if (key & kFourTaps) d += "#define SHADOW_TAPS 4\n";
    return d;
}
// Every variant a material can ask for (reflection and shadows only when lit).
std::vector<int> AllLitKeys() {
    // Two texture choices times one unlit and 2 * 3 lit variants gives 14 keys. DrawCamera looks
    // its key up with lit.at(), which throws for one that was not built, so a new feature bit has
    // to be added here as well.
    std::vector<int> keys;
    for (int tex : {0, int(kTextured)}) {
        keys.push_back(tex);
        for (int refl : {0, int(kReflect)})
            for (int taps : {0, int(kOneTap), int(kFourTaps)}) keys.push_back(kLit | tex | refl | taps);
    }
    return keys;
}

// Depth only, into the sun's shadow map.
const char* kShadowVert = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightVP;
void main() { gl_Position = uLightVP * uModel * vec4(aPos, 1.0); }
)";

const char* kShadowFrag = R"(
void main() {}
)";

// Full-screen triangle from the vertex id; uv 0..1 bottom-left origin.
const char* kPostVert = R"(
out vec2 vUV;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUV = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kCopyFrag = R"(
in vec2 vUV;
uniform sampler2D _MainTex;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, vUV); }
)";

// Radial blur towards the centre; strength grows with the distance from it.
const char* kRadialFrag = R"(
in vec2 vUV;
uniform sampler2D _MainTex;
uniform float _SampleDist;
out vec4 fragColor;
void main() {
    vec2 dir = vec2(0.5) - vUV;
    float dist = length(dir);
    dir = dist > 0.0 ? dir / dist : vec2(0.0);
    vec4 sum = texture(_MainTex, vUV);
    float offs[10] = float[](-0.08, -0.05, -0.03, -0.02, -0.01, 0.01, 0.02, 0.03, 0.05, 0.08);
    for (int i = 0; i < 10; ++i) sum += texture(_MainTex, vUV + dir * offs[i] * _SampleDist);
    fragColor = sum / 11.0;
}
)";

// Blends by distance from the centre. With _SampleStrength 2 a pixel 0.25 away takes half of the
// blurred picture, and from 0.5 outwards it is fully blurred.
const char* kRadialCombineFrag = R"(
in vec2 vUV;
uniform sampler2D _MainTex;
uniform sampler2D _BlurTex;
uniform float _SampleStrength;
out vec4 fragColor;
void main() {
    float t = clamp(length(vec2(0.5) - vUV) * _SampleStrength, 0.0, 1.0);
    fragColor = mix(texture(_MainTex, vUV), texture(_BlurTex, vUV), t);
}
)";

// Six taps walk from the pixel towards the centre, the first on the pixel itself. With _BlurFactor
// 1 and a pixel 0.5 away the step is 0.5 * 1 * 0.02 = 0.01, so the last tap lies 0.05 along. At
// the centre the step is zero and the picture stays sharp.
const char* kRadial2Frag = R"(
in vec2 vUV;
uniform sampler2D _MainTex;
uniform float _BlurFactor;
uniform vec2 _BlurCenter;
out vec4 fragColor;
void main() {
    vec2 dir = (_BlurCenter - vUV) * _BlurFactor * 0.02;
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 6; ++i) sum += texture(_MainTex, vUV + dir * float(i));
    fragColor = sum / 6.0;
}
)";

const char* kRadial2CombineFrag = R"(
in vec2 vUV;
uniform sampler2D _MainTex;
uniform sampler2D _BlurTex;
uniform float _LerpFactor;
out vec4 fragColor;
void main() { fragColor = mix(texture(_MainTex, vUV), texture(_BlurTex, vUV), _LerpFactor); }
)";

// Sharp inside _Radius of the focus point, an increasingly wide ring of taps outside it.
const char* kFocusFrag = R"(
in vec2 vUV;
uniform sampler2D _MainTex;
uniform vec3 _Focus;
uniform float _Step;
uniform float _Radius;
uniform int _NeighbourPixels;
uniform vec2 uTexel;
uniform float uAspect;
out vec4 fragColor;
void main() {
    vec4 c = texture(_MainTex, vUV);
    vec2 d = (vUV - _Focus.xy) * vec2(uAspect, 1.0);
    float amount = clamp((length(d) - _Radius) / max(_Radius, 0.001), 0.0, 1.0) * _Focus.z;
    if (amount <= 0.0 || _NeighbourPixels <= 0) { fragColor = c; return; }
    vec4 sum = c;
    for (int i = 0; i < _NeighbourPixels; ++i) {
        float a = float(i) * 2.39996;
        float r = _Step * amount * sqrt((float(i) + 0.5) / float(_NeighbourPixels));
        sum += texture(_MainTex, vUV + vec2(cos(a), sin(a)) * r * uTexel);
    }
    fragColor = sum / float(_NeighbourPixels + 1);
}
)";

// Pixels become clip coordinates with no flip, as both count upwards: on a screen 800 wide, x =
// 200 gives 200 / 800 * 2 - 1 = -0.5.
const char* k2DVert = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* k2DFrag = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUV) * vColor; }
)";

// Returns 0 with the compiler's message in log, cut to the buffer's 2047 characters; on success
// log is left alone.
GLuint CompileShader(GLenum type, const std::string& src, std::string& log) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048] = {};
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        log = buf;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Builds a program from two shader texts, or returns 0 and says in log which stage failed. The
// header goes in front because #version has to come before anything else in a shader; macros from
// LitDefines therefore sit in vs and fs, behind it.
GLuint Link(const std::string& vs, const std::string& fs, bool es, std::string& log) {
    const std::string h = GLRenderDevice::ShaderHeader(es);
    GLuint v = CompileShader(GL_VERTEX_SHADER, h + vs, log);
    if (!v) {
        log = "vertex shader: " + log;
        return 0;
    }
    GLuint f = CompileShader(GL_FRAGMENT_SHADER, h + fs, log);
    if (!f) {
        glDeleteShader(v);
        log = "fragment shader: " + log;
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048] = {};
        glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
        log = std::string("link: ") + buf;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

struct Program {
    GLuint id = 0;
    // Sources of an effect's program, linked the first time the effect runs.
    const char *vs = nullptr, *fs = nullptr, *name = nullptr;
    bool failed = false;
    std::map<std::string, GLint> locs;
    GLint Loc(const char* name) {
        auto it = locs.find(name);
        if (it != locs.end()) return it->second;
        GLint l = glGetUniformLocation(id, name);
        locs[name] = l;
        return l;
    }
};

// A lit-shader variant with its uniform locations looked up once (-1: compiled out).
struct LitProgram {
    int key = 0;
    GLuint id = 0;
    bool failed = false;  // linked once, and it did not link: its draws are skipped
    GLint model, viewProj, normalMat, texST, lightVP, diffuse, mainTex, reflect, reflectStrength, lightDir, lightColor,
        ambient, cameraPos, shadowMap, shadowTexel, shadowWindow, shadowBias;
    uint64_t cameraSet = 0;  // the camera pass whose uniforms it holds
    void Resolve() {
        auto l = [&](const char* n) { return glGetUniformLocation(id, n); };
        model = l("uModel"), viewProj = l("uViewProj"), normalMat = l("uNormalMat"), texST = l("uTexST");
        lightVP = l("uLightVP"), diffuse = l("uDiffuse"), mainTex = l("uMainTex"), reflect = l("uReflect");
        reflectStrength = l("uReflectStrength"), lightDir = l("uLightDir"), lightColor = l("uLightColor");
        ambient = l("uAmbient"), cameraPos = l("uCameraPos"), shadowMap = l("uShadowMap");
        shadowTexel = l("uShadowTexel");
        shadowWindow = l("uShadowWindow");
        shadowBias = l("uShadowBias");
    }
};

// A colour texture and the framebuffer that draws into it. An fbo of 0 means not made yet. A depth
// buffer, where there is one, belongs to Impl::depth and not to the target.
struct Target {
    GLuint fbo = 0, color = 0;
    int w = 0, h = 0;
};

struct MeshSlot {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    bool live = false;
};

// Handles carry the device serial so a handle from an earlier device is never reused.
constexpr uint32_t kSlotBits = 24;
// Raised when a device is set up and again when one goes, so handles kept by textures and meshes
// across that change stop matching.
uint32_t gSerial = 0;
// Released handles wait here for ProcessReleases, so the GL names are deleted at the start of a
// frame and not wherever the owner happened to be freed.
std::vector<uint32_t> gReleasedTextures, gReleasedMeshes;
void ReleaseTexture(uint32_t h) { gReleasedTextures.push_back(h); }
void ReleaseMesh(uint32_t h) { gReleasedMeshes.push_back(h); }
bool Ours(uint32_t h) { return h != 0 && (h >> kSlotBits) == gSerial; }
// Valid for a non-zero handle: 0 would wrap round to the largest uint32_t.
uint32_t SlotOf(uint32_t h) { return (h & ((1u << kSlotBits) - 1)) - 1; }
// Slot + 1 keeps a handle's low part from being 0. Serial 1 with slot 0 gives 0x01000001, and
// SlotOf takes it back to 0.
uint32_t MakeHandle(uint32_t slot) { return (gSerial << kSlotBits) | (slot + 1); }

// Texels [x0, x1) x [y0, y1) of the sun's map, counted on the endless plane it repeats over.
struct ShadowRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    bool Overlaps(const ShadowRect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    ShadowRect Union(const ShadowRect& o) const {
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    ShadowRect Intersect(const ShadowRect& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    double Area() const { return Empty() ? 0 : static_cast<double>(x1 - x0) * (y1 - y0); }
};
int FloorDiv(int a, int n) { return a >= 0 ? a / n : -((-a + n - 1) / n); }

bool IsSoftwareRasteriser() {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return renderer && std::strstr(renderer, "llvmpipe");
}
// Whether the context copies between textures without drawing (glCopyImageSubData).
bool CopiesImages(bool es) {
#ifdef __ANDROID__
    (void)es;
    return false;
#else
    return !es && epoxy_has_gl_extension("GL_ARB_copy_image");
#endif
}

// A caster as the kept shadow map holds it: the mesh by its version (unique across meshes and
// their edits) and where it stood.
struct KeptCaster {
    uint64_t mesh;
    Matrix4x4 model;
    ShadowRect rect;
    size_t item;  // its index in the frame's casters
    static bool Less(const KeptCaster& a, const KeptCaster& b) {
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        return std::memcmp(a.model.m, b.model.m, sizeof a.model.m) < 0;
    }
};

}  // namespace

struct GLRenderDevice::Impl {
    std::function<void()> swap;
    FramePresenter* presenter = nullptr;
    bool es = false;
    Program shadowProg;
    GLuint shadowFbo = 0, shadowTex = 0;
    // Mesa's software rasteriser (llvmpipe) waits for all its queued work whenever a draw binds
    // a texture one of its batches draws into, or the CPU writes a texture one of them reads;
    // and it counts finished batches it has not happened to reuse yet, which with the frames
    // overlapping through the presenting thread can be for a whole race. So there nothing is
    // both drawn into and sampled, or written while it may be read:
    // - the view samples a copy of the shadow map, brought up to date patch by patch after each
    //   shadow pass (without it every texture change in the view could wait: half the frame rate);
    // - the smaller levels of a mip chain are made on the CPU, not drawn by the driver;
    // - a texture that changes goes up as a new one, the old one freed once read.
    bool software = false;
    // Whether this frame has waited for the rasteriser to finish the last one (see DrawCamera).
    bool caughtUp = false;
    // At most this many triangles of a view go to the rasteriser at once (0: a view at a time).
    // Only where it has cores to run beside the main thread and the presenter; without them the
    // flushes cost without overlapping anything.
    int viewPieceTriangles = 0;
    int lastViewFlushes = 0;      // pieces of the last frame's views flushed before their ends
    int lastUnshadowedDraws = 0;  // lit draws of the last frame left out of the sun's box
    bool copyShadow = false;
    GLuint shadowCopy = 0;  // the copy the view samples, when copyShadow
    int shadowSize = 0;     // texels on a side of the allocated map
    // The map is kept from frame to frame and repeats across the sun's view, so when the box
    // slides only the strip it slides onto is drawn, and otherwise only the patches under
    // casters that came, went or moved (cars, mostly).
    bool shadowKept = false;
    Matrix4x4 shadowKeptVP;
    ShadowRect shadowKeptWindow;
    std::vector<KeptCaster> shadowCasters;  // what the map holds, sorted; `item` indexes the last frame's
    int lastShadowDraws = 0;
    std::map<int, LitProgram> lit;  // by LitFeature key
    uint64_t cameraPass = 0;
    Program copy, radial, radialCombine, radial2, radial2Combine, focus, ui, upscale;
    GLuint emptyVao = 0, uiVao = 0, uiVbo = 0, uiIbo = 0;
    GLuint depth = 0;  // shared by both frame targets
    Target frame[2];   // made on first need: a frame that goes straight to the window uses neither
    Target present;    // full screen size, for a kept frame whose 3D view draws smaller
    int cur = 0;
    // With a presenter: the window's stand-ins, one drawn while the other is shown.
    Target out[2];
    GLuint outDepth = 0;  // the depth buffer attached to `out` (the view's, when it is full size)
    int outNext = 0;
    GLuint windowFbo = 0;  // this frame's window: 0, or the `out` target it is drawn into
    // The window's own framebuffer has a depth buffer, so a full-size frame can be drawn straight
    // into it instead of being drawn aside and copied over. Our windows ask for none (see
    // SdlWindow); a driver may still give one.
    bool windowDrawable = false;
    bool viewToWindow = false;                                    // this frame's screen cameras draw into the window
    GLuint finalFbo = 0;                                          // where this frame's 2D goes: 0 is the window
    std::map<uint32_t, std::pair<GLuint, GLuint>> cameraTargets;  // texture slot -> (fbo, depth)
    Target* small = nullptr;                                      // the pair in use, from `smallBySize`
    std::map<std::pair<int, int>, std::array<Target, 2>> smallBySize;  // one pair per blur size
    int width = 0, height = 0;                                         // the 3D view's size (the frame targets)
    int screenW = 0, screenH = 0;                                      // the window's; the 2D list draws at this size
    bool haveFrame = false;        // the last frame was kept aside, so ReadPixels can read it
    std::vector<GLuint> textures;  // by slot
    std::vector<uint32_t> freeTextures;
    std::vector<MeshSlot> meshes;
    std::vector<uint32_t> freeMeshes;
    std::map<const CubeMap*, std::pair<GLuint, uint64_t>> cubes;

    // ---- programs ----
    // A software driver compiles a program's real code at its first draw anyway, so linking on
    // first use costs well under a millisecond and keeps variants a scene never asks for (and
    // their driver memory) out of the process.
    bool Ready(Program& p) {
        if (p.id || p.failed || !p.vs) return p.id != 0;
        std::string log;
        p.id = Link(p.vs, p.fs, es, log);
        if (!p.id) {
            p.failed = true;  // the effect then leaves the frame unchanged
            Log::Error("shader \"", p.name, "\" failed, its effect is off: ", log);
        }
        return p.id != 0;
    }
    LitProgram& LitFor(int key) {
        LitProgram& p = lit[key];
        if (p.id || p.failed) return p;
        p.key = key;
        std::string log;
        p.id = Link(LitDefines(key) + kLitVert, LitDefines(key) + kLitFrag, es, log);
        if (p.id) {
            p.Resolve();
        } else {
            p.failed = true;
            Log::Error("shader \"lit\" (", LitDefines(key), ") failed, its draws are skipped: ", log);
        }
        return p;
    }

    // ---- resources ----
    void ProcessReleases() {
        // A handle is passed over when it comes from another device or its slot is already empty,
        // so a handle listed twice is freed once.
        for (uint32_t h : gReleasedTextures)
            if (Ours(h) && SlotOf(h) < textures.size() && textures[SlotOf(h)]) {
                glDeleteTextures(1, &textures[SlotOf(h)]);
                textures[SlotOf(h)] = 0;
                freeTextures.push_back(SlotOf(h));
                // The framebuffer goes with its texture. Left in the map, it would be found again
                // by the next texture given this slot, and a camera would draw into a deleted one.
                if (auto rt = cameraTargets.find(SlotOf(h)); rt != cameraTargets.end()) {
                    glDeleteFramebuffers(1, &rt->second.first);
                    glDeleteRenderbuffers(1, &rt->second.second);
                    cameraTargets.erase(rt);
                }
            }
        gReleasedTextures.clear();
        for (uint32_t h : gReleasedMeshes)
            if (Ours(h) && SlotOf(h) < meshes.size() && meshes[SlotOf(h)].live) {
                MeshSlot& m = meshes[SlotOf(h)];
                glDeleteVertexArrays(1, &m.vao);
                glDeleteBuffers(1, &m.vbo);
                glDeleteBuffers(1, &m.ibo);
                m = {};
                freeMeshes.push_back(SlotOf(h));
            }
        gReleasedMeshes.clear();
    }

    // A fresh texture gets all its pixels; after that only the rectangle that changed goes up, so
    // a glyph added to the atlas does not send the whole atlas again. The smaller levels of a mip
    // chain are made here rather than drawn into the texture by the driver (see `software`; it is
    // cheap for the few mipmapped textures, all small).
    static void Upload(const Texture& t, bool fresh) {
        const bool coverage = t.options().format == TextureFormat::Coverage8;
        const GLenum format = coverage ? GL_RED : GL_RGBA;
        const GLint internal = coverage ? GL_R8 : GL_RGBA8;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const TextureRegion r = fresh ? TextureRegion{0, 0, t.width(), t.height()} : t.ChangedSince(t.gpuVersion);
        if (fresh || r == TextureRegion{0, 0, t.width(), t.height()}) {
            glTexImage2D(GL_TEXTURE_2D, 0, internal, t.width(), t.height(), 0, format, GL_UNSIGNED_BYTE,
                         t.pixels().data());
            if (coverage) {  // white, the byte as alpha, so the UI shader treats it like any sprite
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
            }
        } else if (!r.empty()) {
            glPixelStorei(GL_UNPACK_ROW_LENGTH, t.width());
            const size_t at = (static_cast<size_t>(r.y) * t.width() + r.x) * t.bytesPerPixel();
            glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.w, r.h, format, GL_UNSIGNED_BYTE, t.pixels().data() + at);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        }
        if (!t.options().mipmaps || t.options().renderTarget || r.empty()) return;
        std::vector<uint8_t> level;
        int w = t.width(), h = t.height();
        for (int i = 1; w > 1 || h > 1; ++i) {
            level = HalveImage(i == 1 ? t.pixels().data() : level.data(), w, h, t.bytesPerPixel());
            w = std::max(1, w / 2), h = std::max(1, h / 2);
            glTexImage2D(GL_TEXTURE_2D, i, internal, w, h, 0, format, GL_UNSIGNED_BYTE, level.data());
        }
    }

    GLuint TextureFor(const Texture& t) {
        GLuint id = 0;
        if (Ours(t.gpuHandle) && SlotOf(t.gpuHandle) < textures.size()) id = textures[SlotOf(t.gpuHandle)];
        bool fresh = id == 0;
        if (fresh) {
            glGenTextures(1, &id);
            uint32_t slot;
            if (!freeTextures.empty()) {
                slot = freeTextures.back();
                freeTextures.pop_back();
                textures[slot] = id;
            } else {
                slot = static_cast<uint32_t>(textures.size());
                textures.push_back(id);
            }
            t.gpuHandle = MakeHandle(slot);
            t.gpuVersion = 0;
        }
        const TextureOptions& o = t.options();
        if (software && !fresh && !o.renderTarget && t.gpuVersion != t.version()) {  // see `software`
            glDeleteTextures(1, &id);
            glGenTextures(1, &id);
            textures[SlotOf(t.gpuHandle)] = id;
            fresh = true;
        }
        glBindTexture(GL_TEXTURE_2D, id);
        if (t.gpuVersion != t.version()) {
            // A camera's target keeps what the GPU drew; its CPU pixels only seed it once.
            if (!o.renderTarget || fresh) Upload(t, fresh);
            if (o.mipmaps && o.renderTarget) glGenerateMipmap(GL_TEXTURE_2D);  // its pixels are the GPU's
            t.ReleasePixels();  // the GPU holds them now; a texture with a file reads them again
            GLint mag = o.linearFilter ? GL_LINEAR : GL_NEAREST;
            GLint min = o.mipmaps ? (o.linearFilter ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST) : mag;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
            GLint wrap = o.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
            t.gpuVersion = t.version();
        }
        return id;
    }

    GLuint CubeFor(const CubeMap& c) {
        auto& e = cubes[&c];
        if (e.first && e.second == c.version()) return e.first;
        if (!e.first) glGenTextures(1, &e.first);
        glBindTexture(GL_TEXTURE_CUBE_MAP, e.first);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (int f = 0; f < 6; ++f) {
            const Texture* t = c.faces[f].get();
            static const uint8_t black[4] = {0, 0, 0, 255};
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, 0, GL_RGBA8, t ? t->width() : 1, t ? t->height() : 1, 0,
                         GL_RGBA, GL_UNSIGNED_BYTE, t ? t->pixels().data() : black);
            if (t) t->ReleasePixels();
        }
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        e.second = c.version();
        return e.first;
    }

    // Returns the mesh's slot with its buffers up to date. The pointer leads into the meshes
    // vector and is good until the next call, which may grow it.
    const MeshSlot* MeshFor(const Mesh& m) {
        MeshSlot* s = nullptr;
        if (Ours(m.gpuHandle) && SlotOf(m.gpuHandle) < meshes.size() && meshes[SlotOf(m.gpuHandle)].live)
            s = &meshes[SlotOf(m.gpuHandle)];
        if (!s) {
            uint32_t slot;
            if (!freeMeshes.empty()) {
                slot = freeMeshes.back();
                freeMeshes.pop_back();
            } else {
                slot = static_cast<uint32_t>(meshes.size());
                meshes.emplace_back();
            }
            s = &meshes[slot];
            s->live = true;
            glGenVertexArrays(1, &s->vao);
            glGenBuffers(1, &s->vbo);
            glGenBuffers(1, &s->ibo);
            m.gpuHandle = MakeHandle(slot);
            m.gpuVersion = 0;
        }
        if (m.gpuVersion != m.version()) {
            // Interleaved: position 3, normal 3, uv 2, colour 4.
            const size_t n = m.positions.size();
            // Colours count when there is one per vertex; otherwise the mesh is white. Missing
            // normals become up and missing uvs zero, vertex by vertex.
            const bool hasColor = m.colors.size() == n;
            std::vector<float> data(n * 12);
            for (size_t i = 0; i < n; ++i) {
                float* d = &data[i * 12];
                Vector3 p = m.positions[i], nr = i < m.normals.size() ? m.normals[i] : Vector3::up();
                Vector2 uv = i < m.uvs.size() ? m.uvs[i] : Vector2{};
                Color c = hasColor ? m.colors[i] : Color::white();
                float v[12] = {p.x, p.y, p.z, nr.x, nr.y, nr.z, uv.x, uv.y, c.r, c.g, c.b, c.a};
                std::memcpy(d, v, sizeof v);
            }
            // The vertex array is bound first because it records the index buffer and the
            // attribute layout.
            glBindVertexArray(s->vao);
            glBindBuffer(GL_ARRAY_BUFFER, s->vbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                         GL_STATIC_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s->ibo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)),
                         m.indices.data(), GL_STATIC_DRAW);
            const GLsizei stride = 12 * sizeof(float);
            // In floats: sizes 3 + 3 + 2 + 4 add up to the 12 of the stride, and colour starts at
            // float 8, byte 32. The index a is the layout location in the vertex shaders, so the
            // two have to change together.
            const int sizes[4] = {3, 3, 2, 4}, offs[4] = {0, 3, 6, 8};
            for (int a = 0; a < 4; ++a) {
                glEnableVertexAttribArray(a);
                glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride,
                                      reinterpret_cast<const void*>(static_cast<uintptr_t>(offs[a] * sizeof(float))));
            }
            glBindVertexArray(0);
            s->count = static_cast<GLsizei>(m.indices.size());
            m.gpuVersion = m.version();
        }
        return s;
    }

    void MakeTarget(Target& t, int w, int h, bool withDepth) {
        if (!t.fbo) {
            glGenFramebuffers(1, &t.fbo);
            glGenTextures(1, &t.color);
        }
        t.w = w, t.h = h;
        glBindTexture(GL_TEXTURE_2D, t.color);
        // Desktop GL stores an unsized RGBA target in the order of the pixels given, here the
        // window's own (BGRA): a software rasteriser then takes its fast paths for the scaled-up
        // view, plain copies and the copy to the window. GLES keeps RGBA8.
        if (es)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
        if (withDepth) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Log::Error("render target incomplete");
    }

    void Resize(int sw, int sh, float scale) {
        const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(sw) * scale)));
        const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(sh) * scale)));
        if (present.fbo && (present.w != sw || present.h != sh)) {
            glDeleteFramebuffers(1, &present.fbo);
            glDeleteTextures(1, &present.color);
            present = {};
        }
        if (sw != screenW || sh != screenH) haveFrame = false;
        screenW = sw, screenH = sh;
        if (w == width && h == height) return;
        width = w, height = h;
        haveFrame = false;
        // Blur sizes follow the view: drop the old ones rather than collect one per resize step.
        for (auto& [size, pair] : smallBySize)
            for (Target& t : pair) {
                glDeleteFramebuffers(1, &t.fbo);
                glDeleteTextures(1, &t.color);
            }
        smallBySize.clear();
        small = nullptr;
    }
    bool scaled() const { return width != screenW || height != screenH; }
    // The frame targets at the view's size (the second one only once an effect has asked for it).
    void NeedFrameTargets() {
        if (frame[0].fbo && frame[0].w == width && frame[0].h == height) return;
        NeedDepth();
        MakeTarget(frame[0], width, height, true);
        if (frame[1].fbo) MakeTarget(frame[1], width, height, true);
    }
    int depthW = 0, depthH = 0;
    void NeedDepth() {
        if (depth && depthW == width && depthH == height) return;
        if (!depth) glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        depthW = width, depthH = height;
    }
    // The target this frame is drawn into for the presenter. A full-size view draws straight into
    // it and shares the frame targets' depth buffer (the rasteriser takes frames in order); a
    // smaller one is scaled up into it, which needs no depth.
    void NeedOutputs() {
        if (!scaled()) NeedDepth();
        const GLuint wantDepth = scaled() ? 0 : depth;
        const bool resized = out[0].w != screenW || out[0].h != screenH;
        if (resized || outDepth != wantDepth) {
            if (resized) presenter->Flush();  // the one on screen is read until then
            for (Target& t : out) {
                if (resized) MakeTarget(t, screenW, screenH, false);
                glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, wantDepth);
            }
            outDepth = wantDepth;
        }
        windowFbo = out[outNext].fbo;
    }

    // Points small at a pair of targets of the given size, making the pair the first time. A size
    // is at least 1, as a view 3 wide divided by 4 gives 0. Elements of a std::map stay in place,
    // so small remains valid when other sizes are added.
    void SmallTargets(int w, int h) {
        w = std::max(1, w), h = std::max(1, h);
        // Kept per size, so two blurs of different sizes on one camera do not reallocate each frame.
        auto [it, fresh] = smallBySize.try_emplace({w, h});
        small = it->second.data();
        if (!fresh) return;
        MakeTarget(small[0], w, h, false);
        MakeTarget(small[1], w, h, false);
    }

    // ---- passes ----
    // Framebuffer drawing into a camera's target texture, with its own depth buffer.
    void BindCameraTarget(const Texture& t) {
        // Comes first because it gives the texture its handle, from which the slot is taken.
        GLuint color = TextureFor(t);
        const uint32_t slot = SlotOf(t.gpuHandle);
        auto [it, fresh] = cameraTargets.try_emplace(slot);
        if (fresh) {
            glGenFramebuffers(1, &it->second.first);
            glGenRenderbuffers(1, &it->second.second);
            glBindRenderbuffer(GL_RENDERBUFFER, it->second.second);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, t.width(), t.height());
            glBindFramebuffer(GL_FRAMEBUFFER, it->second.first);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, it->second.second);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
                Log::Error("camera target incomplete");
        }
        glBindFramebuffer(GL_FRAMEBUFFER, it->second.first);
        glViewport(0, 0, t.width(), t.height());
    }

    // 16 bits of depth: millimetres over the sun's box, far finer than the lookup's bias, at half
    // the memory and bandwidth of 24.
    void ShadowStorage() {
        for (GLuint t : {shadowTex, shadowCopy}) {
            if (!t) continue;
            glBindTexture(GL_TEXTURE_2D, t);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, shadowSize, shadowSize, 0, GL_DEPTH_COMPONENT,
                         GL_UNSIGNED_SHORT, nullptr);
        }
    }
    // The texture the view samples for the sun's shadow.
    GLuint ShadowSampled() const { return copyShadow ? shadowCopy : shadowTex; }
    void CopyShadowTexels(int x, int y, int w, int h) {
#ifndef __ANDROID__
        glCopyImageSubData(shadowTex, GL_TEXTURE_2D, 0, x, y, 0, shadowCopy, GL_TEXTURE_2D, 0, x, y, 0, w, h, 1);
#else
        (void)x, (void)y, (void)w, (void)h;
#endif
    }

    bool ShadowPass(const CameraView& cam) {
        if (!cam.hasShadow || !shadowProg.id) return false;
        if (shadowFbo && shadowSize != cam.shadow.mapSize) {  // the quality changed
            shadowSize = cam.shadow.mapSize;
            ShadowStorage();
            shadowKept = false;  // new storage holds nothing
        }
        if (!shadowFbo) {
            shadowSize = cam.shadow.mapSize;
            glGenTextures(1, &shadowTex);
            if (copyShadow) glGenTextures(1, &shadowCopy);
            ShadowStorage();
            for (GLuint t : {shadowTex, shadowCopy}) {  // alike: a copy needs both complete
                if (!t) continue;
                glBindTexture(GL_TEXTURE_2D, t);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);  // see shadowKept
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
            }
            glBindTexture(GL_TEXTURE_2D, 0);
            glGenFramebuffers(1, &shadowFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
            GLenum none = GL_NONE;
            glDrawBuffers(1, &none);
            glReadBuffer(GL_NONE);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                Log::Error("shadow map target incomplete; shadows are off");
                glDeleteProgram(shadowProg.id);
                shadowProg.id = 0;
                return false;
            }
        }
        const Matrix4x4& vp = cam.shadow.lightViewProjection;
        const int n = shadowSize;
        const int wx = static_cast<int>(std::lround(cam.shadow.window.x * n));
        const int wy = static_cast<int>(std::lround(cam.shadow.window.y * n));
        const ShadowRect window{wx, wy, wx + n, wy + n};
        std::vector<KeptCaster> now;
        now.reserve(cam.shadow.casters.size());
        for (size_t i = 0; i < cam.shadow.casters.size(); ++i) {
            const DrawItem& it = cam.shadow.casters[i];
            now.push_back({it.mesh->version(), it.model, TexelRect(vp * it.model, it.mesh->bounds(), window), i});
        }
        std::sort(now.begin(), now.end(), KeptCaster::Less);
        std::vector<ShadowRect> dirty;
        const bool whole =
            !shadowKept || std::memcmp(shadowKeptVP.m, vp.m, sizeof vp.m) != 0 || !DirtyRects(now, window, dirty);
        shadowKept = true;
        shadowKeptVP = vp;
        shadowKeptWindow = window;
        shadowCasters = std::move(now);
        lastShadowDraws = 0;
        if (whole) dirty.assign(1, window);
        if (dirty.empty()) return true;  // nothing in the sun's box changed
        caughtUp = true;                 // the view reads what is drawn here, which the driver finishes first

        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, n, n);
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);  // roads and planes are one-sided
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.f);
        glUseProgram(shadowProg.id);
        if (whole) {
            glDisable(GL_SCISSOR_TEST);
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        glEnable(GL_SCISSOR_TEST);
        // Per repeat of the map the patches fall in: each cleared, then every caster over any of
        // them drawn once across their bounds. Outside the patches a caster only meets depths it
        // already helped make (the nearest of the casters there), so the map ends as a redraw would.
        ShadowRect tiles{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (const ShadowRect& r : dirty)
            tiles = tiles.Union(
                {FloorDiv(r.x0, n), FloorDiv(r.y0, n), FloorDiv(r.x1 - 1, n) + 1, FloorDiv(r.y1 - 1, n) + 1});
        std::vector<ShadowRect> pieces, copied;
        for (int ty = tiles.y0; ty < tiles.y1; ++ty)
            for (int tx = tiles.x0; tx < tiles.x1; ++tx) {
                pieces.clear();
                ShadowRect bounds{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
                for (const ShadowRect& r : dirty) {
                    const ShadowRect piece = r.Intersect({tx * n, ty * n, (tx + 1) * n, (ty + 1) * n});
                    if (piece.Empty()) continue;
                    pieces.push_back(piece);
                    bounds = bounds.Union(piece);
                }
                if (pieces.empty()) continue;
                auto scissor = [&](const ShadowRect& r) {
                    glScissor(r.x0 - tx * n, r.y0 - ty * n, r.x1 - r.x0, r.y1 - r.y0);
                };
                if (!whole)
                    for (const ShadowRect& piece : pieces) {
                        scissor(piece);
                        glClear(GL_DEPTH_BUFFER_BIT);
                    }
                Matrix4x4 tile = vp;  // this repeat of the map in clip space
                for (int c = 0; c < 4; ++c) {
                    tile.m[c * 4 + 0] -= 2.f * static_cast<float>(tx) * vp.m[c * 4 + 3];
                    tile.m[c * 4 + 1] -= 2.f * static_cast<float>(ty) * vp.m[c * 4 + 3];
                }
                glUniformMatrix4fv(shadowProg.Loc("uLightVP"), 1, GL_FALSE, tile.m);
                scissor(bounds);
                for (const KeptCaster& k : shadowCasters) {
                    if (std::none_of(pieces.begin(), pieces.end(),
                                     [&](const ShadowRect& p) { return k.rect.Overlaps(p); }))
                        continue;
                    const DrawItem& it = cam.shadow.casters[k.item];
                    const MeshSlot* ms = MeshFor(*it.mesh);
                    glUniformMatrix4fv(shadowProg.Loc("uModel"), 1, GL_FALSE, it.model.m);
                    glBindVertexArray(ms->vao);
                    glDrawElements(GL_TRIANGLES, ms->count, GL_UNSIGNED_INT, nullptr);
                    ++lastShadowDraws;
                }
                if (copyShadow)  // in texels of the map, once everything is drawn
                    for (const ShadowRect& p : pieces)
                        copied.push_back({p.x0 - tx * n, p.y0 - ty * n, p.x1 - tx * n, p.y1 - ty * n});
            }
        glDisable(GL_SCISSOR_TEST);
        for (const ShadowRect& r : copied) CopyShadowTexels(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
        glBindVertexArray(0);
        glDisable(GL_POLYGON_OFFSET_FILL);
        return true;
    }

    // The texels a caster can cover: its bounds through the sun's box, a texel wider each side,
    // held to just beyond the window (what lies further is not in the map).
    ShadowRect TexelRect(const Matrix4x4& mvp, const Bounds& b, const ShadowRect& window) const {
        float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
        for (int c = 0; c < 8; ++c) {
            const Vector3 corner{c & 1 ? b.max.x : b.min.x, c & 2 ? b.max.y : b.min.y, c & 4 ? b.max.z : b.min.z};
            const Vector3 p = mvp.MultiplyPoint(corner);
            lo[0] = std::min(lo[0], p.x), hi[0] = std::max(hi[0], p.x);
            lo[1] = std::min(lo[1], p.y), hi[1] = std::max(hi[1], p.y);
        }
        const float n = static_cast<float>(shadowSize);
        auto texel = [&](float ndc, float round, int from, int to) {
            float t = (ndc * 0.5f + 0.5f) * n + round;
            if (std::isnan(t)) t = round < 0 ? static_cast<float>(from) : static_cast<float>(to);  // a broken matrix
            t = std::clamp(round < 0 ? std::floor(t) : std::ceil(t), static_cast<float>(from - 1),
                           static_cast<float>(to + 1));
            return static_cast<int>(t);
        };
        return {texel(lo[0], -1, window.x0, window.x1), texel(lo[1], -1, window.y0, window.y1),
                texel(hi[0], 1, window.x0, window.x1), texel(hi[1], 1, window.y0, window.y1)};
    }

    // The patches of `window` to draw again: the strips the box slid onto since the kept map, and
    // where a caster came, went or moved, merged where they overlap. False when the map must be
    // drawn whole: the box jumped, or the patches are so much of it that a redraw is cheaper.
    bool DirtyRects(const std::vector<KeptCaster>& now, const ShadowRect& window, std::vector<ShadowRect>& out) const {
        const ShadowRect& old = shadowKeptWindow;
        if (std::abs(window.x0 - old.x0) >= shadowSize || std::abs(window.y0 - old.y0) >= shadowSize) return false;
        auto add = [&](const ShadowRect& r) {
            const ShadowRect in = r.Intersect(window);
            if (!in.Empty()) out.push_back(in);
        };
        add(window.x0 > old.x0 ? ShadowRect{old.x1, window.y0, window.x1, window.y1}
                               : ShadowRect{window.x0, window.y0, old.x0, window.y1});
        add(window.y0 > old.y0 ? ShadowRect{window.x0, old.y1, window.x1, window.y1}
                               : ShadowRect{window.x0, window.y0, window.x1, old.y0});
        size_t a = 0, b = 0;
        while (a < shadowCasters.size() || b < now.size()) {
            if (b == now.size() || (a < shadowCasters.size() && KeptCaster::Less(shadowCasters[a], now[b]))) {
                add(shadowCasters[a++].rect);  // gone or moved away
            } else if (a == shadowCasters.size() || KeptCaster::Less(now[b], shadowCasters[a])) {
                add(now[b++].rect);  // came or moved here
            } else {
                ++a, ++b;
            }
        }
        for (bool merged = true; merged;) {
            merged = false;
            for (size_t i = 0; i < out.size() && !merged; ++i)
                for (size_t j = i + 1; j < out.size() && !merged; ++j)
                    if (out[i].Overlaps(out[j])) {
                        out[i] = out[i].Union(out[j]);
                        out.erase(out.begin() + static_cast<std::ptrdiff_t>(j));
                        merged = true;
                    }
        }
        double area = 0;
        for (const ShadowRect& r : out) area += r.Area();
        return area < 0.5 * window.Area();
    }

    // One renderer's draw, with what its material asks of the shader worked out once.
    struct Draw {
        const DrawItem* item;
        LitProgram* prog;
        const Texture* texture;  // null: untextured
        std::array<float, 4> texST;
        Color diffuse;
        GLuint cube;
        float reflectStrength;
        float order;  // distance from the camera to the centre of its bounds, plus their radius
    };

    // The screen's frame target: bound, and cleared the first time this frame.
    bool screenStarted = false;
    void BindScreen(bool cameraClearsAll) {
        glBindFramebuffer(GL_FRAMEBUFFER, viewToWindow ? windowFbo : frame[cur].fbo);
        glViewport(0, 0, width, height);
        if (screenStarted) return;
        screenStarted = true;
        if (cameraClearsAll) return;
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }

    // The 2D list's textures that changed (new glyphs in the atlas) go up once a frame, before the
    // view is drawn: a driver that finishes every queued draw before it writes a texture an
    // earlier draw reads would otherwise wait for the whole view from the 2D pass. (The software
    // rasteriser gets a new texture instead and never waits: see `software`.)
    bool uploads2D = false;
    void Upload2DTextures() {
        if (!uploads2D) return;
        uploads2D = false;
        for (const DrawCmd2D& c : Draw2D::commands()) {
            const Texture* t = c.texture.get();
            // A camera's target is left to its camera, which may not have drawn yet this frame.
            if (t && c.indexCount && !t->options().renderTarget && t->gpuVersion != t->version()) TextureFor(*t);
        }
    }

    void DrawCamera(const CameraView& cam, const SunLight& sun) {
        // The shadow map first, so the camera's target is bound once and never flushed half-drawn.
        const bool shadowed = ShadowPass(cam);
        // A frame whose shadow changes waits for the last frame's rasterising where the view reads
        // the map. One whose shadow does not would run on and queue its view behind the last one,
        // which then rasterises beside the presenter's copy of that frame: both crawl, and the
        // next frame gets the wait. So it waits at the same point, and frames come evenly.
        if (software && presenter && !caughtUp) glFinish();
        caughtUp = true;
        Upload2DTextures();
        const int taps = !shadowed ? 0 : cam.shadow.taps == 1 ? kOneTap : kFourTaps;
        if (cam.target) {
            BindCameraTarget(*cam.target);
        } else {
            BindScreen(cam.clearFlags == 0);
        }
        glDisable(GL_SCISSOR_TEST);
        GLbitfield clear = 0;
        if (cam.clearFlags == 0) {
            glClearColor(cam.clearColor.r, cam.clearColor.g, cam.clearColor.b, cam.clearColor.a);
            clear |= GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
        } else if (cam.clearFlags == 1) {
            clear |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
        }
        glDepthMask(GL_TRUE);
        if (clear) glClear(clear);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);  // left-handed meshes are clockwise seen from the front

        // What each material needs, then the opaque draws front to back.
        std::vector<Draw> opaque, blended;
        opaque.reserve(cam.items.size());
        for (const DrawItem& it : cam.items) {
            const Material& mat = *it.material;
            Draw d{&it, nullptr, nullptr, {1, 1, 0, 0}, {}, 0, 0.f, 0.f};
            const Bounds b = it.mesh->bounds();
            d.order = (it.model.MultiplyPoint3x4(b.center()) - cam.position).magnitude() +
                      it.model.MultiplyVector(b.size()).magnitude() * 0.5f;
            d.diffuse = mat.HasColor("_DiffuseColor") ? mat.GetColor("_DiffuseColor") : mat.GetColor("_Color");
            const bool litMat = mat.shader() != "Unlit";
            const TextureSlot* ts = mat.textureSlot("_MainTex");
            if (ts && ts->texture) d.texture = ts->texture.get();
            if (ts) d.texST = {ts->scale.x, ts->scale.y, ts->offset.x, ts->offset.y};
            int key = d.texture ? kTextured : 0;
            if (litMat) {
                // With four lookups, only what reaches into the sun's box makes them: beyond the box
                // every lookup gives full light, and the far half of a view is mostly out there. A
                // single lookup saves too little to be worth the extra program changes.
                const bool outside = taps == kFourTaps && !TexelRect(cam.shadow.lightViewProjection * it.model,
                                                                     it.mesh->bounds(), shadowKeptWindow)
                                                               .Overlaps(shadowKeptWindow);
                key |= kLit | (outside ? 0 : taps);
                if (outside) ++lastUnshadowedDraws;
                if (auto cube = mat.GetCubeMap("_ReflectionMap")) {
                    d.reflectStrength = Mathf::Clamp01(mat.GetFloat("_ReflectionStrength", 0.25f));
                    if (d.reflectStrength > 0.f) {
                        key |= kReflect;
                        d.cube = CubeFor(*cube);
                    }
                }
            }
            d.prog = &LitFor(key);
            if (!d.prog->id) continue;
            (d.diffuse.a < 0.999f ? blended : opaque).push_back(d);
        }
        // Nearest first, so the depth test turns hidden pixels away before they are shaded (a
        // software rasteriser's biggest cost); big things such as the ground by their far side.
        std::stable_sort(opaque.begin(), opaque.end(), [](const Draw& a, const Draw& b) { return a.order < b.order; });

        ++cameraPass;
        const Matrix4x4 vp = cam.projection * cam.view;
        const Vector3 ld = sun.direction.normalized();
        LitProgram* current = nullptr;
        const Texture* boundTexture = nullptr;
        GLuint boundCube = 0;
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, shadowed ? ShadowSampled() : 0);
        glActiveTexture(GL_TEXTURE0);
        auto use = [&](LitProgram& p) {
            if (&p == current) return;
            current = &p;
            glUseProgram(p.id);
            if (p.cameraSet == cameraPass) return;
            p.cameraSet = cameraPass;
            glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, vp.m);
            glUniform3f(p.lightDir, ld.x, ld.y, ld.z);
            glUniform3f(p.lightColor, sun.color.r * sun.intensity, sun.color.g * sun.intensity,
                        sun.color.b * sun.intensity);
            glUniform3f(p.ambient, sun.ambient.r, sun.ambient.g, sun.ambient.b);
            glUniform3f(p.cameraPos, cam.position.x, cam.position.y, cam.position.z);
            glUniform1i(p.mainTex, 0);
            glUniform1i(p.reflect, 1);
            glUniform1i(p.shadowMap, 2);
            const float texel = 1.f / static_cast<float>(std::max(1, shadowSize));
            glUniform2f(p.shadowTexel, texel, texel);
            const ShadowWindow& w = cam.shadow.window;
            glUniform4f(p.shadowWindow, w.x, w.y, w.x + 1.f, w.y + 1.f);
            glUniform2f(p.shadowBias, cam.shadow.depthBias.x, cam.shadow.depthBias.y);
            glUniformMatrix4fv(p.lightVP, 1, GL_FALSE, cam.shadow.lightViewProjection.m);
        };
        // Draws one and returns the indices it drew.
        auto draw = [&](const Draw& d) {
            use(*d.prog);
            const LitProgram& p = *d.prog;
            const MeshSlot* ms = MeshFor(*d.item->mesh);
            glUniformMatrix4fv(p.model, 1, GL_FALSE, d.item->model.m);
            if (p.key & kLit) {
                Matrix4x4 nm = d.item->model.inverse().transpose();
                float n3[9] = {nm.m[0], nm.m[1], nm.m[2], nm.m[4], nm.m[5], nm.m[6], nm.m[8], nm.m[9], nm.m[10]};
                glUniformMatrix3fv(p.normalMat, 1, GL_FALSE, n3);
            }
            glUniform4f(p.diffuse, d.diffuse.r, d.diffuse.g, d.diffuse.b, d.diffuse.a);
            if (d.texture) {
                // A texture edited since its upload goes up again even when it is the one bound.
                if (d.texture != boundTexture || d.texture->gpuVersion != d.texture->version()) {
                    TextureFor(*d.texture);
                    boundTexture = d.texture;
                }
                glUniform4f(p.texST, d.texST[0], d.texST[1], d.texST[2], d.texST[3]);
            }
            if (d.cube && d.cube != boundCube) {
                glActiveTexture(GL_TEXTURE1);
                glBindTexture(GL_TEXTURE_CUBE_MAP, d.cube);
                glActiveTexture(GL_TEXTURE0);
                boundCube = d.cube;
            }
            if (p.key & kReflect) glUniform1f(p.reflectStrength, d.reflectStrength);
            glBindVertexArray(ms->vao);
            glDrawElements(GL_TRIANGLES, ms->count, GL_UNSIGNED_INT, nullptr);
            return static_cast<size_t>(ms->count);
        };
        glDisable(GL_BLEND);
        // The software rasteriser starts on a batch only once it is flushed, and setting a view's
        // triangles up takes as long as rasterising them: in even pieces of a few thousand
        // triangles, nearest first, it rasterises one while the main thread sets up the next.
        size_t pieceIndices = 0;
        if (viewPieceTriangles > 0) {
            size_t indices = 0;
            for (const Draw& d : opaque) indices += d.item->mesh->indices.size();
            const size_t most = static_cast<size_t>(viewPieceTriangles) * 3;
            const size_t pieces = (indices + most - 1) / most;
            if (pieces > 1) pieceIndices = (indices + pieces - 1) / pieces;
        }
        size_t since = 0;
        for (const Draw& d : opaque) {
            since += draw(d);
            if (pieceIndices && since >= pieceIndices) {
                glFlush();
                ++lastViewFlushes;
                since = 0;
            }
        }
        // Blended ones after, in submission order.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const Draw& d : blended) draw(d);
        glBindVertexArray(0);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    // Runs one program over the whole of dst, reading src as _MainTex. Other uniforms are set by
    // the caller beforehand; they stay with the program when it is bound again here. src must not
    // be dst's own texture.
    void FullScreen(Program& p, const Target& dst, GLuint src) {
        glBindFramebuffer(GL_FRAMEBUFFER, dst.fbo);
        glViewport(0, 0, dst.w, dst.h);
        glUseProgram(p.id);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, src);
        glUniform1i(p.Loc("_MainTex"), 0);
        glBindVertexArray(emptyVao);
        // No vertex data: ids 0, 1 and 2 become the corners (-1,-1), (3,-1) and (-1,3), one
        // triangle that covers the screen without a seam along a diagonal.
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    // Runs one effect from frame[cur] into frame[1 - cur], then flips; the frame's last effect
    // may write straight into the window instead, which then holds the view.
    void Post(const PostEffectPass& pe, bool intoWindow) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        Target& src = frame[cur];
        if (!intoWindow && !frame[1].fbo) MakeTarget(frame[1], width, height, true);
        const Target window{windowFbo, 0, screenW, screenH};
        const Target& dst = intoWindow ? window : frame[1 - cur];
        auto combine = [&](Program& p) {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, small[1].color);
            glUseProgram(p.id);
            glUniform1i(p.Loc("_BlurTex"), 1);
            FullScreen(p, dst, src.color);
        };
        switch (pe.kind) {
            case PostEffectKind::RadialBlur:
                if (!Ready(radial) || !Ready(radialCombine)) return;
                SmallTargets(width / 4, height / 4);
                FullScreen(copy, small[0], src.color);
                glUseProgram(radial.id);
                glUniform1f(radial.Loc("_SampleDist"), pe.sampleDist);
                FullScreen(radial, small[1], small[0].color);
                glUseProgram(radialCombine.id);
                glUniform1f(radialCombine.Loc("_SampleStrength"), pe.sampleStrength);
                combine(radialCombine);
                break;
            case PostEffectKind::RadialBlur2:
                if (!Ready(radial2) || !Ready(radial2Combine)) return;
                SmallTargets(width / pe.downSampleFactor, height / pe.downSampleFactor);
                FullScreen(copy, small[0], src.color);
                glUseProgram(radial2.id);
                glUniform1f(radial2.Loc("_BlurFactor"), pe.blurFactor);
                glUniform2f(radial2.Loc("_BlurCenter"), pe.blurCenter.x, pe.blurCenter.y);
                FullScreen(radial2, small[1], small[0].color);
                glUseProgram(radial2Combine.id);
                glUniform1f(radial2Combine.Loc("_LerpFactor"), pe.lerpFactor);
                combine(radial2Combine);
                break;
            case PostEffectKind::FocusBlur:
                if (!Ready(focus)) return;
                glUseProgram(focus.id);
                glUniform3f(focus.Loc("_Focus"), pe.focus.x, pe.focus.y, pe.focus.z);
                glUniform1f(focus.Loc("_Step"), pe.step);
                glUniform1f(focus.Loc("_Radius"), pe.radius);
                glUniform1i(focus.Loc("_NeighbourPixels"), pe.neighbourPixels);
                glUniform2f(focus.Loc("uTexel"), 1.f / static_cast<float>(width), 1.f / static_cast<float>(height));
                glUniform1f(focus.Loc("uAspect"), static_cast<float>(width) / static_cast<float>(std::max(1, height)));
                FullScreen(focus, dst, src.color);
                break;
        }
        if (intoWindow)
            viewToWindow = true;
        else
            cur = 1 - cur;
    }

    // `tex` (the view) over the whole of `finalFbo`, smoothly filtered, drawn as one rectangle:
    // a software rasteriser copies a plain textured rectangle on its fast 8-bit path, where a
    // framebuffer blit runs the full per-pixel shader (a sixth of a two-core frame).
    void Upscale(GLuint tex) {
        glBindFramebuffer(GL_FRAMEBUFFER, finalFbo);
        glViewport(0, 0, screenW, screenH);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glUseProgram(upscale.id);
        glUniform2f(upscale.Loc("uScreen"), static_cast<float>(screenW), static_cast<float>(screenH));
        glUniform1i(upscale.Loc("_MainTex"), 0);
        glBindVertexArray(uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
        const float W = static_cast<float>(screenW), H = static_cast<float>(screenH);
        Vertex2D v[4] = {{{0, 0}, {0, 0}, Color::white()},
                         {{0, H}, {0, 1}, Color::white()},
                         {{W, H}, {1, 1}, Color::white()},
                         {{W, 0}, {1, 0}, Color::white()}};
        const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
        glBufferData(GL_ARRAY_BUFFER, sizeof v, v, GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof idx, idx, GL_STREAM_DRAW);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
    }
    void Draw2DList() {
        const auto& cmds = Draw2D::commands();
        if (cmds.empty()) return;
        glBindFramebuffer(GL_FRAMEBUFFER, finalFbo);
        glViewport(0, 0, screenW, screenH);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(ui.id);
        glUniform2f(ui.Loc("uScreen"), static_cast<float>(screenW), static_cast<float>(screenH));
        glUniform1i(ui.Loc("uTex"), 0);
        glBindVertexArray(uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
        const auto& v = Draw2D::vertices();
        const auto& idx = Draw2D::indices();
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex2D)), v.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                     GL_STREAM_DRAW);
        glActiveTexture(GL_TEXTURE0);
        for (const DrawCmd2D& c : cmds) {
            if (!c.indexCount) continue;
            if (c.clip) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(static_cast<GLint>(std::floor(c.clipRect.x)), static_cast<GLint>(std::floor(c.clipRect.y)),
                          static_cast<GLsizei>(std::ceil(c.clipRect.w)), static_cast<GLsizei>(std::ceil(c.clipRect.h)));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            TextureFor(c.texture ? *c.texture : *Texture::White());
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(static_cast<uintptr_t>(c.firstIndex * sizeof(uint32_t))));
        }
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glBindVertexArray(0);
    }
};

GLRenderDevice::GLRenderDevice() : impl_(std::make_unique<Impl>()) {}

// GLSL ES gives fragment shaders no default precision for float, and none for sampler2DShadow in
// either stage, so the ES header names them.
std::string GLRenderDevice::ShaderHeader(bool es) {
    return es ? "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n"
              : "#version 330 core\n";
}

// The shader texts without header and macros. The lit ones need a prefix from LitVariants to be
// built as the renderer builds them.
std::vector<std::pair<std::string, std::string>> GLRenderDevice::ShaderSources() {
    return {{"lit.vert", kLitVert},
            {"lit.frag", kLitFrag},
            {"shadow.vert", kShadowVert},
            {"shadow.frag", kShadowFrag},
            {"post.vert", kPostVert},
            {"copy.frag", kCopyFrag},
            {"radial.frag", kRadialFrag},
            {"radial_combine.frag", kRadialCombineFrag},
            {"radial2.frag", kRadial2Frag},
            {"radial2_combine.frag", kRadial2CombineFrag},
            {"focus.frag", kFocusFrag},
            {"ui.vert", k2DVert},
            {"ui.frag", k2DFrag}};
}

std::vector<std::string> GLRenderDevice::LitVariants() {
    std::vector<std::string> v;
    for (int key : AllLitKeys()) v.push_back(LitDefines(key));
    return v;
}

// A trial build: the program is deleted at once and just the outcome and log remain. Needs a
// current GL context, like Create.
bool GLRenderDevice::CompileProgram(const std::string& vs, const std::string& fs, bool es, std::string& log) {
    GLuint p = Link(vs, fs, es, log);
    if (p) glDeleteProgram(p);
    return p != 0;
}

std::unique_ptr<GLRenderDevice> GLRenderDevice::Create(std::function<void()> swap, FramePresenter* presenter, bool es,
                                                       std::string& error) {
    std::unique_ptr<GLRenderDevice> d(new GLRenderDevice());
    Impl& g = *d->impl_;
    g.swap = std::move(swap);
    g.presenter = presenter;
    g.es = es;
    g.software = IsSoftwareRasteriser();
    g.copyShadow = g.software && CopiesImages(es);
    // The best of 6000 to 12000 on the race scenes: smaller pieces cost more in flushes. It pays
    // from about six cores (measured on 8 and 15); on four the flushes cost more than the overlap
    // gives back.
    if (g.software && Renderer::UsableCores() >= 6) g.viewPieceTriangles = 8000;
    // Required: the frame cannot be drawn without it. AtStart: linked here, its effect off if it
    // fails (shadows, drawn every frame). OnFirstUse: linked by the first draw that needs it.
    enum class When { Required, AtStart, OnFirstUse };
    struct P {
        Program* p;
        const char *vs, *fs, *name;
        When when;
    } progs[] = {{&g.shadowProg, kShadowVert, kShadowFrag, "shadow", When::AtStart},
                 {&g.copy, kPostVert, kCopyFrag, "copy", When::Required},
                 {&g.ui, k2DVert, k2DFrag, "ui", When::Required},
                 {&g.upscale, k2DVert, kCopyFrag, "upscale", When::Required},
                 {&g.radial, kPostVert, kRadialFrag, "RadialBlur", When::OnFirstUse},
                 {&g.radialCombine, kPostVert, kRadialCombineFrag, "RadialBlur combine", When::OnFirstUse},
                 {&g.radial2, kPostVert, kRadial2Frag, "RadialBlur2", When::OnFirstUse},
                 {&g.radial2Combine, kPostVert, kRadial2CombineFrag, "RadialBlur2 combine", When::OnFirstUse},
                 {&g.focus, kPostVert, kFocusFrag, "FocusBlur", When::OnFirstUse}};
    for (auto& p : progs) {
        p.p->vs = p.vs, p.p->fs = p.fs, p.p->name = p.name;
        if (p.when == When::AtStart) g.Ready(*p.p);
        if (p.when != When::Required) continue;
        std::string log;
        p.p->id = Link(p.vs, p.fs, es, log);
        if (!p.p->id) {
            error = std::string("shader \"") + p.name + "\" failed: " + log;
            return nullptr;
        }
    }
    // Lit variants link when a material first needs one; the one with every feature is tried
    // here, so a driver that cannot take the lit shader fails at the start, not mid-game.
    {
        const int all = kLit | kTextured | kReflect | kFourTaps;
        std::string log;
        if (!CompileProgram(LitDefines(all) + kLitVert, LitDefines(all) + kLitFrag, es, log)) {
            error = "shader \"lit\" (" + LitDefines(all) + ") failed: " + log;
            return nullptr;
        }
    }
    // A window with a depth buffer can take the frame directly.
    GLint depthBits = 0;
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
    g.windowDrawable = glGetError() == GL_NO_ERROR && depthBits >= 16;
    ++gSerial;
    Texture::gpuRelease = &ReleaseTexture;
    Mesh::gpuRelease = &ReleaseMesh;
    glGenVertexArrays(1, &g.emptyVao);
    glGenVertexArrays(1, &g.uiVao);
    glGenBuffers(1, &g.uiVbo);
    glGenBuffers(1, &g.uiIbo);
    glBindVertexArray(g.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.uiVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.uiIbo);
    const GLsizei stride = sizeof(Vertex2D);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex2D, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex2D, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex2D, color)));
    glBindVertexArray(0);
    return d;
}

GLRenderDevice::~GLRenderDevice() {
    Impl& g = *impl_;
    Texture::gpuRelease = nullptr;
    Mesh::gpuRelease = nullptr;
    gReleasedTextures.clear();
    gReleasedMeshes.clear();
    for (GLuint t : g.textures)
        if (t) glDeleteTextures(1, &t);
    for (auto& m : g.meshes)
        if (m.live) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ibo);
        }
    for (auto& [c, e] : g.cubes) glDeleteTextures(1, &e.first);
    for (auto& [slot, rt] : g.cameraTargets) {
        glDeleteFramebuffers(1, &rt.first);
        glDeleteRenderbuffers(1, &rt.second);
    }
    std::vector<Target*> targets = {&g.frame[0], &g.frame[1], &g.present, &g.out[0], &g.out[1]};
    for (auto& [size, pair] : g.smallBySize)
        for (Target& t : pair) targets.push_back(&t);
    for (Target* t : targets)
        if (t->fbo) {
            glDeleteFramebuffers(1, &t->fbo);
            glDeleteTextures(1, &t->color);
        }
    if (g.depth) glDeleteRenderbuffers(1, &g.depth);
    if (g.shadowFbo) glDeleteFramebuffers(1, &g.shadowFbo);
    if (g.shadowTex) glDeleteTextures(1, &g.shadowTex);
    if (g.shadowCopy) glDeleteTextures(1, &g.shadowCopy);
    if (g.shadowProg.id) glDeleteProgram(g.shadowProg.id);
    for (auto& [key, p] : g.lit)
        if (p.id) glDeleteProgram(p.id);
    for (Program* p :
         {&g.copy, &g.radial, &g.radialCombine, &g.radial2, &g.radial2Combine, &g.focus, &g.ui, &g.upscale})
        if (p->id) glDeleteProgram(p->id);
    glDeleteVertexArrays(1, &g.emptyVao);
    glDeleteVertexArrays(1, &g.uiVao);
    glDeleteBuffers(1, &g.uiVbo);
    glDeleteBuffers(1, &g.uiIbo);
    // Handles left in CPU objects now belong to no device; the serial marks them stale.
    ++gSerial;
}

void GLRenderDevice::DrawFrame(const RenderFrame& f) {
    if (paused_) return;
    Impl& g = *impl_;
    g.ProcessReleases();
    g.Resize(std::max(1, f.width), std::max(1, f.height), std::clamp(f.renderScale, 0.25f, 1.f));
    g.cur = 0;
    g.lastViewFlushes = 0;
    g.lastUnshadowedDraws = 0;
    g.caughtUp = false;
    g.screenStarted = false;  // the first camera on the screen clears it (or BindScreen does)
    g.uploads2D = true;
    // Straight into the window unless the frame must stay readable or draws smaller and is scaled
    // up. A view with effects is drawn aside and its last effect writes into the window, unless
    // another camera draws over it after.
    // With a presenter every frame is drawn aside anyway, so it can always be read back.
    const bool keep = !g.presenter && (f.keepPixels || !g.windowDrawable);
    const bool direct = !keep && !g.scaled();
    g.windowFbo = 0;
    if (g.presenter) g.NeedOutputs();
    size_t lastEffect = f.cameras.size(), lastScreen = f.cameras.size();
    for (size_t i = 0; i < f.cameras.size(); ++i) {
        if (f.cameras[i].target) continue;
        lastScreen = i;
        if (!f.cameras[i].post.empty()) lastEffect = i;
    }
    const bool effects = lastEffect < f.cameras.size();
    g.viewToWindow = direct && !effects;
    if (!g.viewToWindow) g.NeedFrameTargets();
    for (size_t i = 0; i < f.cameras.size(); ++i) {
        const CameraView& cam = f.cameras[i];
        g.DrawCamera(cam, f.sun);
        for (size_t k = 0; k < cam.post.size(); ++k)
            g.Post(cam.post[k], direct && i == lastEffect && i == lastScreen && k + 1 == cam.post.size());
    }
    g.BindScreen(false);
    g.finalFbo = g.viewToWindow ? g.windowFbo : g.frame[g.cur].fbo;
    if (g.scaled()) {  // the view up to the screen's size, smoothly, under the sharp 2D
        if (keep && !g.present.fbo) g.MakeTarget(g.present, g.screenW, g.screenH, false);
        g.finalFbo = keep ? g.present.fbo : g.windowFbo;
        g.Upscale(g.frame[g.cur].color);
    }
    g.Draw2DList();
    if (g.finalFbo != g.windowFbo) {  // drawn aside: copied to the window (or its stand-in)
        glBindFramebuffer(GL_READ_FRAMEBUFFER, g.finalFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.windowFbo);
        glBlitFramebuffer(0, 0, g.screenW, g.screenH, 0, 0, g.screenW, g.screenH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    g.haveFrame = g.finalFbo != 0;
    if (g.presenter) {
        GLsync done = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();  // queued to the rasteriser now, ahead of the presenter's copy
        g.presenter->Present({g.out[g.outNext].color, g.screenW, g.screenH, done});
        g.outNext = 1 - g.outNext;
    } else if (g.swap) {
        g.swap();
    }
}

// The copy samples the frame, which the software rasteriser would otherwise finish first on the
// thread that binds it; here that is the presenter's, so the device's next frame goes on.
void GLRenderDevice::CopyToWindow(const PresentedFrame& f, unsigned& fbo) {
    auto done = static_cast<GLsync>(f.fence);
    glWaitSync(done, 0, GL_TIMEOUT_IGNORED);
    glDeleteSync(done);
    if (!fbo) glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, f.texture, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, f.width, f.height, 0, 0, f.width, f.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

void GLRenderDevice::FreeCopyObjects(unsigned& fbo) {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    fbo = 0;
}

int GLRenderDevice::shadowDraws() const { return impl_->lastShadowDraws; }
int GLRenderDevice::viewFlushes() const { return impl_->lastViewFlushes; }
int GLRenderDevice::unshadowedDraws() const { return impl_->lastUnshadowedDraws; }
void GLRenderDevice::SetViewPieceTriangles(int triangles) { impl_->viewPieceTriangles = std::max(0, triangles); }
int GLRenderDevice::viewPieceTriangles() const { return impl_->viewPieceTriangles; }

bool GLRenderDevice::ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h) {
    Impl& g = *impl_;
    if (!g.haveFrame) return false;
    w = g.screenW, h = g.screenH;
    std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.finalFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    rgba.resize(rows.size());
    const size_t stride = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y) std::memcpy(&rgba[y * stride], &rows[(h - 1 - y) * stride], stride);
    // A frame cleared with transparent alpha still saves as an opaque picture.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

}  // namespace apex

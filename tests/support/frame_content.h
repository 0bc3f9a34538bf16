#pragma once
// What a collected frame puts on screen, whatever draws it: every triangle of the first camera's
// items in world space with its shader, normals and colour (material diffuse times vertex colour), and
// every shadow caster's triangle. Two frames look alike when these match, however the draws were
// split or merged.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"

namespace apex::test {

struct SeenTriangle {
    std::string shader;  // "-" for a shadow caster
    std::array<Vector3, 3> corners;
    std::array<Color, 3> colors;
    std::array<Vector3, 3> normals;  // unit, world space (lighting)
};

inline std::vector<SeenTriangle> FrameContent(const RenderFrame& f) {
    std::vector<SeenTriangle> out;
    if (f.cameras.empty()) return out;
    auto add = [&](const DrawItem& it, bool caster) {
        const Mesh& m = *it.mesh;
        const Material& mat = *it.material;
        const Color d = mat.HasColor("_DiffuseColor") ? mat.GetColor("_DiffuseColor") : mat.GetColor("_Color");
        const bool own = m.colors.size() == m.positions.size();
        const Matrix4x4 nm = it.model.inverse().transpose();
        for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
            SeenTriangle s{caster ? "-" : mat.shader(), {}, {}, {}};
            for (int k = 0; k < 3; ++k) {
                uint32_t i = m.indices[t + k];
                s.corners[k] = it.model.MultiplyPoint3x4(m.positions[i]);
                Color c = own ? m.colors[i] : Color::white();
                s.normals[k] = caster ? Vector3{} : nm.MultiplyVector(m.normals[i]).normalized();
                s.colors[k] = caster ? Color::white() : Color{d.r * c.r, d.g * c.g, d.b * c.b, d.a * c.a};
            }
            // Same winding, smallest corner first, so the order of corners does not matter.
            // On a coarse grid, so rounding noise does not pick another first corner.
            auto less = [](Vector3 a, Vector3 b) {
                auto g = [](Vector3 v) {
                    return std::make_tuple(std::lround(v.x * 1000), std::lround(v.y * 1000), std::lround(v.z * 1000));
                };
                return g(a) < g(b);
            };
            int first = 0;
            for (int k = 1; k < 3; ++k)
                if (less(s.corners[k], s.corners[first])) first = k;
            std::rotate(s.corners.begin(), s.corners.begin() + first, s.corners.end());
            std::rotate(s.colors.begin(), s.colors.begin() + first, s.colors.end());
            std::rotate(s.normals.begin(), s.normals.begin() + first, s.normals.end());
            out.push_back(s);
        }
    };
    for (const DrawItem& it : f.cameras[0].items) add(it, false);
    for (const DrawItem& it : f.cameras[0].shadow.casters) add(it, true);
    auto key = [](const SeenTriangle& s) {
        Vector3 c = (s.corners[0] + s.corners[1] + s.corners[2]) * (1.f / 3.f);
        return std::make_tuple(s.shader, std::lround(c.x * 1000), std::lround(c.y * 1000), std::lround(c.z * 1000),
                               std::lround(s.colors[0].r * 1000), std::lround(s.colors[0].g * 1000),
                               std::lround(s.colors[0].b * 1000));
    };
    std::sort(out.begin(), out.end(), [&](const SeenTriangle& a, const SeenTriangle& b) { return key(a) < key(b); });
    return out;
}

// Both frames show the same triangles in the same colours (to rounding).
inline ::testing::AssertionResult SameContent(const std::vector<SeenTriangle>& a, const std::vector<SeenTriangle>& b) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << a.size() << " triangles against " << b.size();
    constexpr float kTol = 2e-4f;
    for (size_t i = 0; i < a.size(); ++i) {
        bool same = a[i].shader == b[i].shader;
        for (int k = 0; k < 3 && same; ++k) {
            same = (a[i].corners[k] - b[i].corners[k]).magnitude() < kTol &&
                   (a[i].normals[k] - b[i].normals[k]).magnitude() < kTol;
            const Color &x = a[i].colors[k], &y = b[i].colors[k];
            same = same && std::fabs(x.r - y.r) < kTol && std::fabs(x.g - y.g) < kTol && std::fabs(x.b - y.b) < kTol &&
                   std::fabs(x.a - y.a) < kTol;
        }
        if (!same) {
            const Vector3 p = a[i].corners[0], q = b[i].corners[0];
            const Color c = a[i].colors[0], e = b[i].colors[0];
            return ::testing::AssertionFailure()
                   << "triangle " << i << " differs: " << a[i].shader << " at (" << p.x << ", " << p.y << ", " << p.z
                   << ") colour (" << c.r << ", " << c.g << ", " << c.b << ") against " << b[i].shader << " at (" << q.x
                   << ", " << q.y << ", " << q.z << ") colour (" << e.r << ", " << e.g << ", " << e.b << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace apex::test

#pragma once
// A track-sized closed loop for benchmarks: a rounded-rectangle road ribbon about 2.4 km long
// and 14 m wide with walls on both sides, as static meshes.
#include <cmath>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/physics/physics.h"

namespace apex::bench {

struct Track {
    std::vector<Vector3> centre;  // centre line, closed
    std::vector<Vector3> roadVerts;
    std::vector<int> roadTris;
};

inline Track MakeTrack(int segments = 1200) {
    Track t;
    // Stadium shape: two 600 m straights joined by 160 m radius bends.
    const float straight = 600, radius = 160, width = 14;
    const float bend = Mathf::PI * radius, total = 2 * straight + 2 * bend;
    for (int i = 0; i < segments; ++i) {
        float s = total * i / segments;
        Vector3 p;
        if (s < straight)
            p = {radius, 0, -straight / 2 + s};
        else if ((s -= straight) < bend) {
            const float a = s / radius;
            p = {radius * std::cos(a), 0, straight / 2 + radius * std::sin(a)};
        } else if ((s -= bend) < straight)
            p = {-radius, 0, straight / 2 - s};
        else {
            s -= straight;
            const float a = Mathf::PI + s / radius;
            p = {radius * std::cos(a), 0, -straight / 2 + radius * std::sin(a)};
        }
        // Gentle hills so the mesh is not a plane.
        p.y = 2.f * std::sin(6.f * Mathf::PI * i / segments);
        t.centre.push_back(p);
    }
    const int n = static_cast<int>(t.centre.size());
    for (int i = 0; i < n; ++i) {
        const Vector3 f = (t.centre[(i + 1) % n] - t.centre[(i + n - 1) % n]).normalized();
        const Vector3 side = Vector3::Cross(Vector3::up(), f).normalized();
        t.roadVerts.push_back(t.centre[i] - side * (width / 2));
        t.roadVerts.push_back(t.centre[i] + side * (width / 2));
    }
    for (int i = 0; i < n; ++i) {
        const int a = 2 * i, b = 2 * i + 1, c = 2 * ((i + 1) % n), d = c + 1;
        auto tri = [&](int x, int y, int z) {
            if (Vector3::Cross(t.roadVerts[y] - t.roadVerts[x], t.roadVerts[z] - t.roadVerts[x]).y < 0) std::swap(y, z);
            t.roadTris.insert(t.roadTris.end(), {x, y, z});
        };
        tri(a, b, c);
        tri(b, d, c);
    }
    return t;
}

// Road and two 1.2 m walls as static mesh colliders in the active scene.
inline void BuildTrackObjects(const Track& t) {
    GameObject* road = GameObject::Create("Road");
    road->layer = Layers::NameToLayer("Road");
    road->tag = "Road";
    road->AddComponent<MeshCollider>()->SetMesh(t.roadVerts, t.roadTris);
    for (int side = 0; side < 2; ++side) {
        std::vector<Vector3> v;
        std::vector<int> tr;
        const int n = static_cast<int>(t.centre.size());
        for (int i = 0; i < n; ++i) {
            const Vector3 base = t.roadVerts[2 * i + side];
            v.push_back(base);
            v.push_back(base + Vector3::up() * 1.2f);
        }
        for (int i = 0; i < n; ++i) {
            const int a = 2 * i, b = a + 1, c = 2 * ((i + 1) % n), d = c + 1;
            tr.insert(tr.end(), {a, b, c, b, d, c});
        }
        GameObject* wall = GameObject::Create(side ? "WallRight" : "WallLeft");
        wall->tag = "Wall";
        wall->layer = Layers::NameToLayer("Scene");
        wall->AddComponent<MeshCollider>()->SetMesh(v, tr);
    }
}

}  // namespace apex::bench

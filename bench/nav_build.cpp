// Building the navigation mesh of a track-sized road (about 2.4 km by 14 m).
#include <benchmark/benchmark.h>

#include "platform/nav/nav_mesh.h"
#include "track_fixture.h"

using namespace apex;

namespace {
void BM_NavMeshBuildTrack(benchmark::State& state) {
    const bench::Track track = bench::MakeTrack();
    int polys = 0;
    for (auto _ : state) {
        auto mesh = NavMesh::Build(track.roadVerts, track.roadTris);
        polys = mesh->polygonCount();
        benchmark::DoNotOptimize(mesh);
    }
    state.counters["polygons"] = polys;
    state.counters["road_triangles"] = static_cast<double>(track.roadTris.size() / 3);
}
BENCHMARK(BM_NavMeshBuildTrack)->Unit(benchmark::kMillisecond);
}  // namespace

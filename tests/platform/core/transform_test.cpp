#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "support/engine_fixture.h"

namespace apex::test {
namespace {

class TransformCache : public EngineTest {
protected:
    // root > mid > leaf, each one metre further along x.
    void SetUp() override {
        EngineTest::SetUp();
        root = GameObject::Create("Root");
        mid = GameObject::Create("Mid", root);
        leaf = GameObject::Create("Leaf", mid);
        for (GameObject* g : {mid, leaf}) g->transform()->SetLocalPosition({1, 0, 0});
    }
    GameObject *root = nullptr, *mid = nullptr, *leaf = nullptr;
};

// World poses are cached and a change marks the subtree stale once; every path below must still
// see each change, whether or not anything read the poses in between.
TEST_F(TransformCache, DescendantsFollowEveryChangeWhetherOrNotReadBetween) {
    Transform* l = leaf->transform();
    EXPECT_EQ(l->position(), Vector3(2, 0, 0));
    // Two changes to the root with no read between, then one to the middle.
    root->transform()->SetLocalPosition({0, 5, 0});
    root->transform()->SetLocalPosition({0, 7, 0});
    mid->transform()->SetLocalPosition({3, 0, 0});
    EXPECT_EQ(l->position(), Vector3(4, 7, 0));
    // The middle read (and so cleaned) while the leaf stays stale, then the root moves again.
    root->transform()->SetLocalPosition({0, 1, 0});
    EXPECT_EQ(mid->transform()->position(), Vector3(3, 1, 0));
    root->transform()->SetLocalPosition({0, 2, 0});
    EXPECT_EQ(l->position(), Vector3(4, 2, 0));
    // A subtree moved under another parent takes that parent's pose.
    GameObject* other = GameObject::Create("Other");
    other->transform()->SetLocalPosition({0, 0, 9});
    mid->SetParent(other, false);
    EXPECT_EQ(l->position(), Vector3(4, 0, 9));
}

TEST_F(TransformCache, VersionChangesOnEachChangeAboveEvenWhenNothingReadThePose) {
    Transform* l = leaf->transform();
    const uint64_t v0 = l->version();
    root->transform()->SetLocalPosition({0, 5, 0});
    const uint64_t v1 = l->version();
    EXPECT_NE(v1, v0);
    // The subtree is still stale (no pose was read): the second change must show all the same.
    root->transform()->SetLocalRotation(Quaternion::Euler(0, 90, 0));
    const uint64_t v2 = l->version();
    EXPECT_NE(v2, v1);
    // Changes beside the chain do not count; the leaf's own and a new parent's do.
    GameObject::Create("Sibling", root)->transform()->SetLocalPosition({4, 0, 0});
    EXPECT_EQ(l->version(), v2);
    l->SetLocalScale({2, 2, 2});
    const uint64_t v3 = l->version();
    EXPECT_NE(v3, v2);
    mid->SetParent(nullptr, true);
    EXPECT_NE(l->version(), v3);
}

}  // namespace
}  // namespace apex::test

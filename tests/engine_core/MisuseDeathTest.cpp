// Programmer errors stop a Debug build at once instead of corrupting memory later: reaching
// through a null RefPtr or through a WeakRef whose object is gone. The asserts are compiled out with NDEBUG (the
// release and test builds); the sanitizer build in CI is a Debug build and runs these.
#include <gtest/gtest.h>

#include "engine/base/Ref.h"
#include "engine/core/Node.h"

namespace mp::test {
namespace {

class MisuseDeathTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef NDEBUG
        GTEST_SKIP() << "asserts are compiled out in this build";
#endif
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

TEST_F(MisuseDeathTest, NullRefPtrDereferenceStops) {
    RefPtr<Node> none;
    EXPECT_DEATH(none->setTag(1), "RefPtr: dereference of null");
    EXPECT_DEATH((*none).setTag(1), "RefPtr: dereference of null");
}

TEST_F(MisuseDeathTest, WeakRefToADestroyedNodeStopsWhenReachedThrough) {
    WeakRef<Node> weak;
    {
        RefPtr<Node> node = Node::create();
        weak = node.get();
        weak->setTag(3);  // alive: fine
        EXPECT_EQ(node->getTag(), 3);
    }
    EXPECT_FALSE(weak.alive());
    EXPECT_DEATH(weak->setTag(4), "WeakRef: dereference of a destroyed or null object");
}

}  // namespace
}  // namespace mp::test

/*
 * Checks strong and weak references with an object that counts its own destruction, so a test sees
 * exactly when it dies.
 */
#include "engine/base/Ref.h"

#include <gtest/gtest.h>

namespace {

struct Counted : mp::Ref {
    explicit Counted(int* deaths) : deaths_(deaths) {}
    ~Counted() override { ++*deaths_; }
    // Belongs to the test and must outlive the object, whose destructor writes through it.
    int* deaths_;
};

TEST(Ref, RefPtrReleasesTheLastReference) {
    int deaths = 0;
    {
        auto a = mp::makeRef<Counted>(&deaths);
        EXPECT_EQ(a->referenceCount(), 1);
        mp::RefPtr<Counted> b = a;
        EXPECT_EQ(a->referenceCount(), 2);
        // The count falls from 2 to 1, so b still keeps the object alive.
        a = nullptr;
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(Ref, WeakRefTurnsNullWhenTheObjectDies) {
    int deaths = 0;
    auto strong = mp::makeRef<Counted>(&deaths);
    mp::WeakRef<Counted> weak(strong.get());
    EXPECT_TRUE(weak.alive());
    EXPECT_EQ(weak.get(), strong.get());
    strong = nullptr;
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(weak.alive());
    EXPECT_EQ(weak.lock().get(), nullptr);
}

}  // namespace

// The parser's object pool: once every object is back, new objects come out side by side again,
// however the old ones were freed, and each slot once.
#include "SQL_Parser/FixedPool.h"
#include <algorithm>
#include <random>
#include <set>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

TEST(FixedPool, ObjectsMadeAfterAllWereFreedLieSideBySide)
{
    // A thread of its own has a pool of its own.
    std::thread([] {
        using Pool = sqlparser::FixedPool<200, 8>;
        Pool& pool = Pool::Instance();
        constexpr int kCount = 2000;
        std::vector<void*> taken;
        for (int i = 0; i < kCount; ++i)
            taken.push_back(pool.Get());
        std::shuffle(taken.begin(), taken.end(), std::mt19937(7));
        for (void* p : taken)
            pool.Put(p);
        std::vector<char*> again;
        for (int i = 0; i < kCount; ++i)
            again.push_back(static_cast<char*>(pool.Get()));
        EXPECT_EQ(std::set<char*>(again.begin(), again.end()).size(), size_t(kCount));
        int adjacent = 0;
        for (int i = 1; i < kCount; ++i)
            adjacent += again[i] - again[i - 1] == 200;
        // Only where one block of 512 ends and the next begins.
        EXPECT_GE(adjacent, kCount - 1 - kCount / 512);
        for (char* p : again)
            pool.Put(p);
    }).join();
}

TEST(FixedPool, AThreadThatEndedLeavesItsPoolToTheNext)
{
    using Pool = sqlparser::FixedPool<184, 8>;
    const auto poolOfANewThread = [] {
        Pool* pool = nullptr;
        std::thread([&pool] {
            pool = &Pool::Instance();
            pool->Put(pool->Get());
        }).join();
        return pool;
    };
    // threads that parse one after the other do not each leave a pool behind
    EXPECT_EQ(poolOfANewThread(), poolOfANewThread());
}

// Free-list storage for the small objects the parser makes per token, so a
// text of many tokens does not churn the general heap.
#pragma once
#include <cstddef>
#include <iterator>
#include <mutex>
#include <new>

namespace sqlparser {

template <std::size_t Size, std::size_t Align>
class FixedPool {
public:
    // One pool per thread; never freed, so objects may outlive static data. The pool of a thread
    // that ended waits for the next thread that needs one.
    static FixedPool& Instance()
    {
        thread_local FixedPool* pool = nullptr;
        if (!pool) {
            pool = Adopt();
            thread_local Returner returner{&pool};
        }
        return *pool;
    }

    void* Get()
    {
        if (!FFree)
            Grow();
        ++FLive;
        Slot* slot = FFree;
        FFree = slot->Next;
        // The slot after this one is asked for soon: load its link now, so
        // a large parse does not wait for memory on every object.
        if (FFree)
            __builtin_prefetch(FFree, 1);
        return slot;
    }

    void Put(void* p)
    {
        auto* slot = static_cast<Slot*>(p);
        slot->Next = FFree;
        FFree = slot;
        // Put back in order once every object is back and the pool has turned over enough to
        // pay for the walk.
        ++FPutsSinceOrder;
        if (--FLive == 0 && FPutsSinceOrder * 2 >= FSlots)
            Reorder();
    }

private:
    struct Returner {
        FixedPool** Pool;
        ~Returner()
        {
            const std::lock_guard lock(SpareLock);
            (*Pool)->FNextSpare = Spare;
            Spare = *Pool;
            *Pool = nullptr;
        }
    };

    static FixedPool* Adopt()
    {
        const std::lock_guard lock(SpareLock);
        FixedPool* pool = Spare;
        if (!pool)
            return new FixedPool;
        Spare = pool->FNextSpare;
        return pool;
    }

    union Slot {
        Slot* Next;
        alignas(Align) unsigned char Storage[Size];
    };
    struct Block {
        Block* Previous;
        Slot Slots[512];
    };

    void Grow()
    {
        auto* block = new Block;
        FSlots += std::size(block->Slots);
        block->Previous = FBlocks;
        FBlocks = block;
        for (Slot& s : block->Slots) {
            s.Next = FFree;
            FFree = &s;
        }
    }

    // Once every object is back, the free slots are handed out in the order they lie in memory
    // again, block after block: objects made one after the other then lie side by side, as in
    // a fresh pool, however the last ones were freed.
    void Reorder()
    {
        FPutsSinceOrder = 0;
        FFree = nullptr;
        for (Block* block = FBlocks; block; block = block->Previous)
            for (std::size_t i = std::size(block->Slots); i-- > 0;) {
                block->Slots[i].Next = FFree;
                FFree = &block->Slots[i];
            }
    }

    Slot* FFree = nullptr;
    Block* FBlocks = nullptr;
    std::size_t FLive = 0, FSlots = 0, FPutsSinceOrder = 0;
    FixedPool* FNextSpare = nullptr;
    static inline std::mutex SpareLock;
    static inline FixedPool* Spare = nullptr;
};

// Objects of another size (a derived class) use the general heap, and so
// does every object when SQLPARSER_PLAIN_HEAP is defined (the fuzz build),
// so a sanitizer sees each use after free.
template <class T>
void* PoolAllocate(std::size_t size)
{
#ifndef SQLPARSER_PLAIN_HEAP
    if (size == sizeof(T))
        return FixedPool<sizeof(T), alignof(T)>::Instance().Get();
#endif
    return ::operator new(size);
}

template <class T>
void PoolFree(void* p, [[maybe_unused]] std::size_t size)
{
#ifndef SQLPARSER_PLAIN_HEAP
    if (size == sizeof(T)) {
        FixedPool<sizeof(T), alignof(T)>::Instance().Put(p);
        return;
    }
#endif
    ::operator delete(p);
}

} // namespace sqlparser

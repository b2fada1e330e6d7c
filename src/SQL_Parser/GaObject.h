// Root of the parser's objects: class names for messages, list-node hints
// and two-phase construction.
#pragma once
#include <cstdint>
#include <memory>
#include <utility>

namespace sqlparser {

struct TdllNode;

class TgaObject {
public:
    virtual ~TgaObject() = default;
    TgaObject(const TgaObject&) = delete;
    TgaObject& operator=(const TgaObject&) = delete;

    virtual const char* ClassName() const { return "TgaObject"; }

    // Runs after the most derived constructor, so overridable set-up steps
    // reach the override. Objects are made through gaNew.
    virtual void AfterConstruction() {}

protected:
    TgaObject() = default;

private:
    friend class TgaSimpleDoubleList;
    // The list nodes holding this object, while it is held by at most two
    // nodes; lets a list find an item's node without walking the chain.
    TdllNode* FNodeSlots[2] = {nullptr, nullptr};
    std::uint32_t FNodeCount = 0;
    bool FNodeSlotsLost = false;
};

// Creates an object and completes its construction.
template <class T, class... Args>
std::unique_ptr<T> gaNew(Args&&... args)
{
    std::unique_ptr<T> obj(new T(std::forward<Args>(args)...));
    obj->AfterConstruction();
    return obj;
}

} // namespace sqlparser

// Declares the class name used in messages.
#define TGA_CLASS(Name)                                                                                                \
public:                                                                                                                \
    static constexpr const char* StaticClassName()                                                                     \
    {                                                                                                                  \
        return #Name;                                                                                                  \
    }                                                                                                                  \
    const char* ClassName() const override                                                                             \
    {                                                                                                                  \
        return #Name;                                                                                                  \
    }                                                                                                                  \
                                                                                                                       \
private:

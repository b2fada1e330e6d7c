// Root of the parser's objects: class names for messages, list-node hints
// and two-phase construction.
#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace sqlparser {

struct TdllNode;

class TgaObject {
public:
    virtual ~TgaObject();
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
    // The list nodes holding this object, so a list finds an item's node
    // without walking its chain: two in place, or, for an object held by
    // more (a part registered with every enclosing statement), all of them
    // in a vector.
    union {
        TdllNode* FNodeSlots[2] = {nullptr, nullptr};
        std::vector<TdllNode*>* FNodeList;
    };
    std::uint32_t FNodeCount = 0;
    bool FNodeListUsed = false;
};

inline TgaObject::~TgaObject()
{
    if (FNodeListUsed)
        delete FNodeList;
}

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

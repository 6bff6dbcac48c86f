#pragma once
// A part of an object that most objects leave empty (a rarely used list, a group of rarely filled
// values): one pointer until something is stored in it. Reading an object without the part reads a
// shared empty one, which nobody changes; storing makes the part first.

#include <memory>
#include <utility>

template <class T>
class TLazy {
public:
    TLazy() = default;
    TLazy(const TLazy&) = delete;
    TLazy& operator=(const TLazy&) = delete;

    // The part, or the shared empty one when it was never made.
    const T& Get() const { return FPart ? *FPart : Empty(); }
    // The part, made from `args` when it was not yet there.
    template <class... TArgs>
    T& Make(TArgs&&... args)
    {
        if (!FPart)
            FPart = std::make_unique<T>(std::forward<TArgs>(args)...);
        return *FPart;
    }
    T* IfMade() const { return FPart.get(); }
    void Reset() { FPart.reset(); }

private:
    static const T& Empty()
    {
        // Not const: EntrySlot hands out a slot of it for reading, which only ever gets back the nullptr
        // it holds.
        static T empty;
        return empty;
    }

    std::unique_ptr<T> FPart;
};

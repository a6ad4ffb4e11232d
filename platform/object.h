/*
 * Provides an uncopyable base class with a virtual destructor, event callbacks that receive the
 * sender, and TSet, which packs an enumeration set into one 32-bit word where value v owns bit v.
 */
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>

namespace plotvane {

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

// Events are method references: they fire only when assigned.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// A set over a one-byte enumeration with at most 32 values.
template <class E>
class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> values) {
        for (E v : values) Include(v);
    }
    // Shifts the word right by the value and tests its lowest bit; for example, a set holding 0
    // and 3 has Bits() == 0x9, so Contains(3) is true.
    constexpr bool Contains(E v) const { return (FBits >> unsigned(v)) & 1u; }
    constexpr TSet& Include(E v) { FBits |= 1u << unsigned(v); return *this; }
    constexpr TSet& Exclude(E v) { FBits &= ~(1u << unsigned(v)); return *this; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr std::uint32_t Bits() const { return FBits; }
    static constexpr TSet FromBits(std::uint32_t bits) { TSet s; s.FBits = bits; return s; }
    constexpr bool operator==(const TSet&) const = default;

private:
    std::uint32_t FBits = 0;
};

}  // namespace plotvane

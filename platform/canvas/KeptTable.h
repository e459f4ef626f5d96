#pragma once
// Values kept by key in one flat table whose size is a power of two, so that
// a look-up is a multiplication, a shift and a comparison or two. It grows
// while it is at most half full and, at its limit, is emptied instead: what
// is kept can always be made again.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace platform {

template <class Key, class Value, size_t Limit>
class KeptTable {
public:
    // The value kept for key (whose bits are hashed), or null.
    Value* find(const Key& key, uint64_t bits)
    {
        if (m_slots.empty())
            return nullptr;
        for (size_t i = slotOf(bits);; i = (i + 1) & mask()) {
            Slot& slot = m_slots[i];
            if (!slot.used)
                return nullptr;
            if (slot.bits == bits && slot.key == key)
                return &slot.value;
        }
    }

    // Keeps value for a key not kept yet. What find or keep returned before
    // may be gone.
    Value& keep(const Key& key, uint64_t bits, Value value)
    {
        if (2 * (m_count + 1) > m_slots.size()) {
            if (m_slots.size() >= 2 * Limit) {
                m_slots.assign(m_slots.size(), Slot {});
                m_count = 0;
            } else {
                resize(std::max<size_t>(16, 2 * m_slots.size()));
            }
        }
        return place({ key, std::move(value), bits, true }).value;
    }

private:
    struct Slot {
        Key key {};
        Value value {};
        uint64_t bits = 0;
        bool used = false;
    };

    size_t mask() const { return m_slots.size() - 1; }
    size_t slotOf(uint64_t bits) const { return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> m_shift); }

    Slot& place(Slot&& slot)
    {
        size_t i = slotOf(slot.bits);
        while (m_slots[i].used)
            i = (i + 1) & mask();
        m_slots[i] = std::move(slot);
        ++m_count;
        return m_slots[i];
    }

    void resize(size_t size)
    {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(size));
        m_shift = 64 - std::countr_zero(size);
        m_count = 0;
        for (Slot& slot : old)
            if (slot.used)
                place(std::move(slot));
    }

    std::vector<Slot> m_slots;
    int m_shift = 64;
    size_t m_count = 0;
};

}

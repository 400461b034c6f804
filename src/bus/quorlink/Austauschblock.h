#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace kovra::quorlink {

// What QLTransmit exchanges with an instrument: a parameter word, a buffer of
// up to 256 doubles and a 4-byte result that a function reads either as a
// 32-bit integer or as a single-precision number.
struct Austauschblock {
    static constexpr int kPuffergroesse = 256;

    int16_t param = 0;
    std::array<double, kPuffergroesse> b{};
    uint32_t r = 0;

    int32_t RInt() const { return static_cast<int32_t>(r); }
    void SetzeR(int32_t wert) { r = static_cast<uint32_t>(wert); }
    float RSingle() const { return std::bit_cast<float>(r); }
    void SetzeRSingle(float wert) { r = std::bit_cast<uint32_t>(wert); }
};

} // namespace kovra::quorlink

#pragma once

#include <cstdint>

// Without a hardware instruction std::popcount becomes a library call; this is the
// portable bit-twiddling count, inlined.
inline int32_t Bit1(uint64_t x)
{
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int32_t>((x * 0x0101010101010101ULL) >> 56);
}

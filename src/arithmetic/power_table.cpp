// SPDX-License-Identifier: MIT
// The powers of ten as exact 80-bit constants. The rows are printed by scripts/power-table, which
// rounds each power to the nearest extended value with exact rational arithmetic.

#include "arithmetic/power_table.hpp"

#include <stdexcept>

namespace veldrano {
namespace {

// Row r, column d − 1 holds 10^(±d·8^r) for the octal digit d: 1..7 in the rows for 8^0 and 8^1,
// 1..5 in the row for 8^2 (10^±320 is the largest power the table holds).
constexpr Extended positive_powers[3][7] = {
    {
        Extended::from_bits(0x4002, 0xA000000000000000),  // 10^1
        Extended::from_bits(0x4005, 0xC800000000000000),  // 10^2
        Extended::from_bits(0x4008, 0xFA00000000000000),  // 10^3
        Extended::from_bits(0x400C, 0x9C40000000000000),  // 10^4
        Extended::from_bits(0x400F, 0xC350000000000000),  // 10^5
        Extended::from_bits(0x4012, 0xF424000000000000),  // 10^6
        Extended::from_bits(0x4016, 0x9896800000000000),  // 10^7
    },
    {
        Extended::from_bits(0x4019, 0xBEBC200000000000),  // 10^8
        Extended::from_bits(0x4034, 0x8E1BC9BF04000000),  // 10^16
        Extended::from_bits(0x404E, 0xD3C21BCECCEDA100),  // 10^24
        Extended::from_bits(0x4069, 0x9DC5ADA82B70B59E),  // 10^32
        Extended::from_bits(0x4083, 0xEB194F8E1AE525FD),  // 10^40
        Extended::from_bits(0x409E, 0xAF298D050E4395D7),  // 10^48
        Extended::from_bits(0x40B9, 0x82818F1281ED44A0),  // 10^56
    },
    {
        Extended::from_bits(0x40D3, 0xC2781F49FFCFA6D5),  // 10^64
        Extended::from_bits(0x41A8, 0x93BA47C980E98CE0),  // 10^128
        Extended::from_bits(0x427C, 0xE070F78D3927556B),  // 10^192
        Extended::from_bits(0x4351, 0xAA7EEBFB9DF9DE8E),  // 10^256
        Extended::from_bits(0x4426, 0x81842F29F2CCE376),  // 10^320
    },
};
constexpr Extended negative_powers[3][7] = {
    {
        Extended::from_bits(0x3FFB, 0xCCCCCCCCCCCCCCCD),  // 10^-1
        Extended::from_bits(0x3FF8, 0xA3D70A3D70A3D70A),  // 10^-2
        Extended::from_bits(0x3FF5, 0x83126E978D4FDF3B),  // 10^-3
        Extended::from_bits(0x3FF1, 0xD1B71758E219652C),  // 10^-4
        Extended::from_bits(0x3FEE, 0xA7C5AC471B478423),  // 10^-5
        Extended::from_bits(0x3FEB, 0x8637BD05AF6C69B6),  // 10^-6
        Extended::from_bits(0x3FE7, 0xD6BF94D5E57A42BC),  // 10^-7
    },
    {
        Extended::from_bits(0x3FE4, 0xABCC77118461CEFD),  // 10^-8
        Extended::from_bits(0x3FC9, 0xE69594BEC44DE15B),  // 10^-16
        Extended::from_bits(0x3FAF, 0x9ABE14CD44753B53),  // 10^-24
        Extended::from_bits(0x3F94, 0xCFB11EAD453994BA),  // 10^-32
        Extended::from_bits(0x3F7A, 0x8B61313BBABCE2C6),  // 10^-40
        Extended::from_bits(0x3F5F, 0xBB127C53B17EC159),  // 10^-48
        Extended::from_bits(0x3F44, 0xFB158592BE068D2F),  // 10^-56
    },
    {
        Extended::from_bits(0x3F2A, 0xA87FEA27A539E9A5),  // 10^-64
        Extended::from_bits(0x3E55, 0xDDD0467C64BCE4A1),  // 10^-128
        Extended::from_bits(0x3D81, 0x91FF83775423CC06),  // 10^-192
        Extended::from_bits(0x3CAC, 0xC0314325637A193A),  // 10^-256
        Extended::from_bits(0x3BD7, 0xFD00B897478238D1),  // 10^-320
    },
};

constexpr int largest_digit[3] = {7, 7, 5};

}  // namespace

Extended power_of_ten(int p) {
    const bool negative = p < 0;
    const int magnitude = negative ? -p : p;
    const auto& table = negative ? negative_powers : positive_powers;
    for (int place = 2, step = 64; place >= 0; --place, step /= 8) {
        if (magnitude % step == 0 && magnitude / step >= 1 &&
            magnitude / step <= largest_digit[place]) {
            return table[place][magnitude / step - 1];
        }
    }
    throw std::out_of_range("power_of_ten: no table entry for this exponent");
}

Extended scale_by_power_of_ten(Extended x, int k) {
    const bool negative = k < 0;
    const int magnitude = negative ? -k : k;
    // Three octal digits reach 511; a larger k would lose its high digits silently.
    if (magnitude > 511) throw std::out_of_range("scale_by_power_of_ten: |k| above 511");
    const auto& table = negative ? negative_powers : positive_powers;
    const int units = magnitude & 7;
    const int eights = (magnitude >> 3) & 7;
    int sixty_fours = (magnitude >> 6) & 7;
    if (units != 0) x = x * table[0][units - 1];
    if (eights != 0) x = x * table[1][eights - 1];
    // Beyond the table's last entry of that row (|k| from 384 to 511): 10^±320 first, then the
    // rest of the digit.
    if (sixty_fours > largest_digit[2]) {
        x = x * table[2][largest_digit[2] - 1];
        sixty_fours -= largest_digit[2];
    }
    if (sixty_fours != 0) x = x * table[2][sixty_fours - 1];
    return x;
}

}  // namespace veldrano

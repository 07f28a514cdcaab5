// SPDX-License-Identifier: MIT
#pragma once
// What a calculation screen computes: the entered doubles and PI go in, one stored value comes out.
//
// A formula is written in its own order of operations on Extended values and rounded once, by the
// store at its end:
//     double cylinder_volume(double radius, double height, float PI) {
//         return store_double((power(load(radius), load(2.0)) * load(PI)) * load(height));
//     }
// load() widens exactly: load(2.0) is the double 2, load(2.0f) the single 2, load(PI) the single
// PI.

#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <variant>

#include "arithmetic/extended.hpp"

namespace veldrano {

inline Extended load(double value) {
    return Extended::from_double(value);
}
inline Extended load(float value) {
    return Extended::from_single(value);
}

// The numbers typed at a screen's prompts, in prompt order.
using Entries = std::array<double, 3>;

// The value a formula stores: a double, a single (shown with 7 digits), or the answer of a test.
using Stored = std::variant<double, float, bool>;

// Every screen's formula has this one shape, whatever its own parameters are.
using Formula = Stored (*)(const Entries& entered, float PI);

namespace formula_detail {

// A formula's double parameters take the entries in order; a float parameter (always the last)
// takes PI.
template <typename Parameter>
Parameter argument(const Entries& entered, float PI, std::size_t index) {
    if constexpr (std::is_same_v<Parameter, float>) {
        return PI;
    } else {
        static_assert(std::is_same_v<Parameter, double>, "formulas take doubles and PI");
        return entered[index];
    }
}

template <typename Result, typename... Parameters, std::size_t... index>
Stored call(Result (*formula)(Parameters...), const Entries& entered, float PI,
            std::index_sequence<index...>) {
    return Stored{formula(argument<Parameters>(entered, PI, index)...)};
}

template <typename Result, typename... Parameters>
Stored call(Result (*formula)(Parameters...), const Entries& entered, float PI) {
    static_assert(sizeof...(Parameters) <= 4, "at most three entries and PI");
    return call(formula, entered, PI, std::index_sequence_for<Parameters...>{});
}

}  // namespace formula_detail

// Adapts a formula with named parameters, such as cylinder_volume(radius, height, PI), to the one
// shape that the screens' tables hold.
template <auto formula>
Stored evaluate(const Entries& entered, float PI) {
    return formula_detail::call(formula, entered, PI);
}

}  // namespace veldrano

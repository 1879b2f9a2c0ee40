#pragma once

#include "data/Regional.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace hacendo::test {

// Regional conventions with a name a test can carry in its own name.
struct NamedSettings {
    const char* name;
    regional::Settings settings;
};

// The two systems every date and number path must serve: Spanish, and an English one with a
// decimal point whose dates are written month first.
inline const NamedSettings SpanishSystem{"Spanish", regional::Settings::Spanish()};
inline const NamedSettings EnglishSystem{"English", regional::Settings::DecimalPoint()};

inline void PrintTo(const NamedSettings& system, std::ostream* out) {
    *out << system.name;
}

// Regional conventions in force for one scope, for a test without a program state; a test
// with one sets them on its state.
using PinnedSettings = regional::InForce;

// Names each case of a parameterised test after the `name` its parameter carries.
struct NameOfCase {
    template <class T> std::string operator()(const ::testing::TestParamInfo<T>& info) const {
        return info.param.name;
    }
};

} // namespace hacendo::test

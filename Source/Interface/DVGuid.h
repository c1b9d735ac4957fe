/*
 * Turns the text form of an identifier into a 128-bit value that can be built at compile time and
 * compared. The constructor reads hex digits from left to right through one shared position,
 * filling the fields in text order, and equality then compares the fields, so letter case and
 * braces in the text make no difference.
 */
#pragma once

#include <cstdint>
#include <string_view>

namespace DV {

// A 128-bit interface or class identifier, written "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};

    constexpr Guid() = default;

    constexpr explicit Guid(std::string_view text)
    {
        const std::string_view digits = text.substr(text.front() == '{' ? 1 : 0);
        size_t pos = 0;
        auto next = [&](int count) {
            uint64_t value = 0;
            for (int i = 0; i < count; ++i) {
                // Skips the dash only when another digit is due, so the closing brace is never
                // read.
                if (digits[pos] == '-')
                    ++pos;
                value = value * 16 + hexValue(digits[pos++]);
            }
            return value;
        };
        // For "{E2BD4521-D094-..." this gives data1 0xE2BD4521 and leaves pos on the dash, which
        // the next call steps over before reading 0xD094.
        data1 = static_cast<uint32_t>(next(8));
        data2 = static_cast<uint16_t>(next(4));
        data3 = static_cast<uint16_t>(next(4));
        for (auto &byte : data4)
            byte = static_cast<uint8_t>(next(2));
    }

    friend constexpr bool operator==(const Guid &, const Guid &) = default;

private:
    static constexpr uint64_t hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return uint64_t(c - '0');
        if (c >= 'a' && c <= 'f')
            return uint64_t(c - 'a' + 10);
        if (c >= 'A' && c <= 'F')
            return uint64_t(c - 'A' + 10);
        // Reaching a throw during constant evaluation is a compile error, so a constexpr Guid with
        // a bad digit does not build.
        throw "invalid hex digit in GUID";
    }
};

} // namespace DV

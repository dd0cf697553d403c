// Locale-free tests and case mapping of ASCII characters, and strict parsing
// of decimal digit strings. The <cctype> functions take an int that must be
// an unsigned char value (a plain char holding a byte of UTF-8 is negative,
// which is undefined behaviour) and follow the current locale; request text
// needs neither.
#pragma once

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace devbackend::ascii {

constexpr bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

constexpr char toLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char toUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Only A-Z and a-z change; every other byte (UTF-8 included) stays as it is.
inline std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), toLower);
    return text;
}

inline std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), toUpper);
    return text;
}

// A non-empty run of decimal digits as a number; nullopt for anything else,
// signs and blanks included, and for a value beyond long long, which is
// refused rather than wrapped.
inline std::optional<long long> parseDigits(std::string_view text)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), isDigit)) {
        return std::nullopt;
    }
    long long value = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

} // namespace devbackend::ascii

// How a launcher log line is put together from its format and its values. A text goes in as a
// whole text, never as the C string of it: a setting's value, a folder's name or a server's answer
// keeps a NUL and what follows it. The format is checked against its values as the program is
// built: "%s" takes a text (a string, a string view, a path or a C string), "%d", "%i", "%u",
// "%ld", "%lu", "%lld", "%llu" and "%zu" an integer, and "%%" is a percent sign; anything else
// stops the build.
#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>

namespace launcherLogFormat {

// A value of a line: a text, or an integer with its sign.
struct Value {
    std::string_view text;
    unsigned long long magnitude = 0;
    bool isText = false, negative = false;
};

inline Value valueOf(std::string_view text) { return {text, 0, true, false}; }
inline Value valueOf(const std::string& text) { return {text, 0, true, false}; }
inline Value valueOf(const char* text) { return {text ? std::string_view(text) : std::string_view("(null)"), 0, true, false}; }
inline Value valueOf(const std::filesystem::path& path) { return {path.native(), 0, true, false}; }
template <class Integer, std::enable_if_t<std::is_integral_v<Integer> && !std::is_same_v<Integer, bool>, int> = 0>
Value valueOf(Integer number) {
    // The magnitude of the most negative number too: negated after the widening, in unsigned.
    const unsigned long long bits = static_cast<unsigned long long>(number);
    if constexpr (std::is_signed_v<Integer>)
        if (number < 0)
            return {{}, 0 - bits, false, true};
    return {{}, bits, false, false};
}

// The kind of value a type gives: 's' a text, 'd' an integer, '?' none that a line takes.
template <class T> constexpr char kindOf() {
    using Plain = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<Plain, bool>)
        return '?';
    else if constexpr (std::is_integral_v<Plain>)
        return 'd';
    else if constexpr (std::is_convertible_v<const Plain&, std::string_view> || std::is_same_v<Plain, std::filesystem::path>)
        return 's';
    else
        return '?';
}

// The length of the conversion that starts at format[at] (just after its "%"), and its kind: 's',
// 'd', '%', or '?' for one a line does not take.
constexpr size_t conversionAt(std::string_view format, size_t at, char& kind) {
    size_t length = 0;
    if (format.substr(at, 2) == "ll")
        length = 2;
    else if (at < format.size() && (format[at] == 'l' || format[at] == 'z'))
        length = 1;
    const char letter = at + length < format.size() ? format[at + length] : '\0';
    if (letter == 's' || letter == '%')
        kind = length == 0 ? letter : '?';
    else if (letter == 'd' || letter == 'i' || letter == 'u')
        kind = 'd';
    else
        kind = '?';
    return length + 1;
}

// Never defined: reached while the build checks a format, it stops the build there.
void formatDoesNotMatchItsValues();

consteval void checkFormat(std::string_view format, const char* kinds, size_t count) {
    size_t next = 0;
    for (size_t at = 0; at < format.size(); ++at) {
        if (format[at] != '%')
            continue;
        char kind = '?';
        at += conversionAt(format, at + 1, kind);
        if (kind == '%')
            continue;
        if (kind == '?' || next >= count || kinds[next] != kind)
            formatDoesNotMatchItsValues();
        ++next;
    }
    if (next != count)
        formatDoesNotMatchItsValues();
}

// A line's format, checked against the kinds of its values as the program is built.
template <class... Values> struct Format {
    template <size_t N> consteval Format(const char (&format)[N]) : text(format) {
        const char kinds[] = {kindOf<Values>()..., '\0'};
        checkFormat(std::string_view(format, N - 1), kinds, sizeof...(Values));
    }
    const char* text;
};

// The line: the format's text with the values put in.
std::string formatLine(const char* format, const Value* values, size_t count);

} // namespace launcherLogFormat

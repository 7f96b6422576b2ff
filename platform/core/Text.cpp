/*
 * Converts texts between the device's single-byte code page and UTF-16, and between UTF-8 and
 * UTF-16, and reads integers and decimals out of UTF-16 text. The code-page side rests on one
 * table covering bytes 0x80..0x9F; every other byte equals its UTF-16 unit. No conversion fails:
 * units the code page lacks become '?', and malformed UTF-8 becomes U+FFFD.
 */
#include "platform/core/Text.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <locale.h>
#include <stdlib.h>

namespace handheld {
namespace {

// Windows-1252 bytes 0x80..0x9F; 0 marks the five bytes the code page leaves undefined,
// which map to the control character of the same value, as the platform's conversion does.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Byte 0x80+i takes table entry i, or itself when that entry is 0; every other byte is its own
// unit.
char16_t AnsiToUnit(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) {
        const char16_t mapped = kHighControls[byte - 0x80];
        return mapped ? mapped : byte;
    }
    return byte;
}

// Searches the table in reverse, treating 0 entries as their own byte value, so every byte that
// AnsiToUnit produces converts back to the same byte.
char UnitToAnsi(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return static_cast<char>(unit);
    for (int i = 0; i < 32; ++i) {
        const char16_t mapped = kHighControls[i] ? kHighControls[i] : char16_t(0x80 + i);
        if (mapped == unit)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

bool IsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

}  // namespace

std::u16string AnsiToUtf16(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    for (unsigned char byte : bytes)
        text += AnsiToUnit(byte);
    return text;
}

// Each consumed unit or surrogate pair yields exactly one byte, so maxBytes both caps the output
// and cuts the input: "abcd" with maxBytes 3 gives "abc".
std::string Utf16ToAnsi(std::u16string_view text, std::size_t maxBytes) {
    std::string bytes;
    bytes.reserve(std::min(text.size(), maxBytes));
    for (std::size_t i = 0; i < text.size() && bytes.size() < maxBytes; ++i) {
        char16_t unit = text[i];
        // A surrogate pair is one character, which the code page cannot hold.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            ++i, unit = u'?';
        bytes += UnitToAnsi(unit);
    }
    return bytes;
}

// Works like atoi: it skips blanks, reads an optional sign, then digits up to the first non-digit,
// and gives 0 when there are none. Out-of-range values saturate: "-2147483648" gives INT_MIN,
// "99999999999" gives INT_MAX.
std::int32_t TextToInt(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        // Holding at INT_MAX+1 keeps the sum from overflowing on long digit runs, and it still
        // negates to exactly INT_MIN.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    // Only a positive value can be INT_MAX+1 at this point; it comes down to INT_MAX.
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<std::int32_t>(value);
}

double TextToDouble(std::u16string_view text) {
    // Units outside the code page become '?', which ends the number; anything past 1023 units is
    // never looked at.
    const std::string ansi = Utf16ToAnsi(text, 1023);
    // Only a decimal number counts: blanks, sign, digits, decimal point, fraction, exponent.
    // The C library would also take hexadecimal numbers, "inf" and "nan", which the device's
    // conversion never did, so the longest decimal prefix is cut out first.
    std::size_t i = 0;
    while (i < ansi.size() && (ansi[i] == ' ' || (ansi[i] >= '\t' && ansi[i] <= '\r')))
        ++i;
    const std::size_t start = i;
    if (i < ansi.size() && (ansi[i] == '+' || ansi[i] == '-'))
        ++i;
    auto digits = [&] {
        const std::size_t from = i;
        while (i < ansi.size() && ansi[i] >= '0' && ansi[i] <= '9')
            ++i;
        return i - from;
    };
    std::size_t mantissa = digits();
    if (i < ansi.size() && ansi[i] == '.') {
        ++i;
        mantissa += digits();
    }
    // No digits before the exponent, as in ".", "-" or "e5", gives 0.
    if (mantissa == 0)
        return 0.0;
    std::size_t end = i;
    if (i < ansi.size() && (ansi[i] == 'e' || ansi[i] == 'E')) {
        ++i;
        if (i < ansi.size() && (ansi[i] == '+' || ansi[i] == '-'))
            ++i;
        // An exponent counts only when it has digits: "1e+" reads as "1", while "2.5e3x" reads as
        // "2.5e3", which is 2500.
        if (digits() > 0)
            end = i;
    }
    const std::string number = ansi.substr(start, end - start);
    // strtod follows LC_NUMERIC for the decimal point; the device's texts always use '.'.
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    const double value = strtod_l(number.c_str(), nullptr, c);
    freelocale(c);
    return value;
}

// The lead byte fixes how many continuation bytes follow. A bad lead byte yields one U+FFFD and
// decoding moves on by one byte.
std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = utf8[i];
        char32_t cp;
        int extra;
        if (c < 0x80) cp = c, extra = 0;
        else if ((c & 0xE0) == 0xC0) cp = c & 0x1F, extra = 1;
        else if ((c & 0xF0) == 0xE0) cp = c & 0x0F, extra = 2;
        else if ((c & 0xF8) == 0xF0) cp = c & 0x07, extra = 3;
        else { out += u'\uFFFD'; ++i; continue; }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= utf8.size() || (static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        // Moving on by a single byte makes each following stray continuation byte a bad lead of
        // its own: a truncated "\xE2\x82" yields two U+FFFD.
        if (!ok) { out += u'\uFFFD'; ++i; continue; }
        i += extra + 1;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            // U+1F600 gives 0xF600 after the subtraction, so the pair is 0xD83D (0xD800 + 0x3D)
            // and 0xDE00 (0xDC00 + 0x200).
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

// Combines each well-formed surrogate pair into one code point, then writes one to four bytes
// depending on its range.
std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;  // a lone surrogate has no UTF-8 form
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            // U+00E9 takes two bytes: 0xC0|3 gives 0xC3, and 0x80|0x29 gives 0xA9.
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

}  // namespace handheld

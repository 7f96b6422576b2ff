#pragma once
// Text services of the device's core library: code-page conversion and text-to-number
// conversion, as the handheld program uses them.

#include <cstdint>
#include <string>
#include <string_view>

namespace handheld {

// The device's default (ANSI) code page is Windows-1252.
std::u16string AnsiToUtf16(std::string_view bytes);
// Characters outside the code page become '?'; at most maxBytes bytes are produced.
std::string Utf16ToAnsi(std::u16string_view text, std::size_t maxBytes = 1023);

// Leading blanks, an optional sign and the leading decimal digits; 0 when the text starts
// with no number. Values beyond the 32-bit range are clamped.
std::int32_t TextToInt(std::u16string_view text);
// The text in the ANSI code page (at most 1023 bytes) read as a decimal number: leading
// blanks, sign, digits, decimal point, exponent; 0 when the text starts with no number.
// Hexadecimal numbers, "inf" and "nan" are not numbers here.
double TextToDouble(std::u16string_view text);

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace handheld

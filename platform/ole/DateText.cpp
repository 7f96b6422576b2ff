/*
 * Formats a date and time as numbers in the user's short locale pattern, parses such text back,
 * and reports the pattern in Qt notation or at its widest. Build compiles QLocale's short date and
 * time formats into tokens: milliseconds and zones go, seconds are added, incomplete patterns are
 * replaced, and the 12-hour flag, zero digit and AM/PM texts are fixed. Current caches this per
 * thread for the environment's locale, and Named does so for any given name. FormatWith writes the
 * date tokens, one space, then the time tokens; ParseWith reads them back with Reader, and the
 * time part is optional.
 */
#include "platform/ole/DateText.h"

#include <QLocale>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace handheld {

// Same precedence as CollationLocaleName but with LC_TIME; the first non-empty variable wins even
// when it is C or POSIX, which then gives "en_US".
std::string UserLocaleName() {
    // The POSIX order of precedence for the time category; an empty variable counts as unset.
    const char* value = nullptr;
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* v = std::getenv(variable);
        if (v && *v) {
            value = v;
            break;
        }
    }
    if (!value)
        return "en_US";
    std::string name(value);
    name = name.substr(0, name.find_first_of(".@"));  // drop ".UTF-8" and "@euro"
    if (name.empty() || name == "C" || name == "POSIX")
        return "en_US";
    return name;
}

namespace datetext {
namespace {

// A field a pattern can hold; DayName and MonthName mark day or month runs of three or more
// letters.
enum class Kind : std::uint8_t {
    Literal, Day, DayName, Month, MonthName, Year, Hour, Minute, Second, AmPm, Millis, Zone
};
enum class Casing : std::uint8_t { AsIs, Upper, Lower };

struct Token {
    Kind kind = Kind::Literal;
    int width = 0;           // digits of a number (3 or 4 letters: a name)
    bool hLetter = false;    // Hour written 'h': 12-hour when the pattern has AM/PM
    Casing casing = Casing::AsIs;  // AmPm
    std::u16string text;     // Literal; for AmPm the AM text in the field's casing
    std::u16string pmText;   // AmPm
};
using Tokens = std::vector<Token>;

// Copies the QString's UTF-16 code units one for one into a std::u16string.
std::u16string ToU16(const QString& s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size()));
}

bool IsBlank(char16_t c) { return QChar(c).isSpace(); }
bool IsBidiMark(char16_t c) { return c == 0x200E || c == 0x200F || c == 0x061C; }

// Splits a Qt date or time format ("M/d/yy", "HH:mm:ss t", "H'h'mm") into fields and
// literal text, following QLocale's own reading of the letters and quotes.
Tokens Tokenize(const QString& format) {
    Tokens tokens;
    std::u16string literal;
    // Clearing after the move leaves the buffer empty for the next run, whatever state the move
    // left it in.
    auto flush = [&] {
        if (!literal.empty())
            tokens.push_back({Kind::Literal, 0, false, Casing::AsIs, std::move(literal), {}});
        literal.clear();
    };
    auto field = [&](Kind kind, int width, bool hLetter = false, Casing casing = Casing::AsIs) {
        flush();
        tokens.push_back({kind, width, hLetter, casing, {}, {}});
    };
    const qsizetype n = format.size();
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = format.at(i).unicode();
        // A doubled quote is one apostrophe whether inside or outside quotes; an unmatched opening
        // quote takes the rest of the format as literal text and ends the loop, since i becomes n
        // + 1.
        if (c == u'\'') {
            if (i + 1 < n && format.at(i + 1) == u'\'') {
                literal += u'\'';
                i += 2;
                continue;
            }
            qsizetype j = i + 1;
            while (j < n) {
                if (format.at(j) == u'\'') {
                    if (j + 1 < n && format.at(j + 1) == u'\'') {
                        literal += u'\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                literal += format.at(j).unicode();
                ++j;
            }
            i = j + 1;
            continue;
        }
        qsizetype run = 1;
        while (i + run < n && format.at(i + run) == c)
            ++run;
        // Runs longer than a field takes are split: "ddddd" gives a four-letter DayName and then a
        // one-letter Day, and "HHH" gives a two-digit Hour and then a one-digit one.
        const int upTo2 = int(std::min<qsizetype>(run, 2));
        const int upTo4 = int(std::min<qsizetype>(run, 4));
        switch (c) {
        case u'd': field(upTo4 >= 3 ? Kind::DayName : Kind::Day, upTo4); i += upTo4; break;
        case u'M': field(upTo4 >= 3 ? Kind::MonthName : Kind::Month, upTo4); i += upTo4; break;
        case u'y': field(Kind::Year, 4); i += run; break;  // every year is written in full
        case u'h':
        case u'H': field(Kind::Hour, upTo2, c == u'h'); i += upTo2; break;
        case u'm': field(Kind::Minute, upTo2); i += upTo2; break;
        case u's': field(Kind::Second, upTo2); i += upTo2; break;
        // Up to three 'z' letters form one Millis field; a fourth starts another.
        case u'z': field(Kind::Millis, 0); i += std::min<qsizetype>(run, 3); break;
        case u't': field(Kind::Zone, 0); i += run; break;
        case u'a':
        case u'A': {
            const bool upper = c == u'A';
            // "ap" and "AP" make a two-letter field in that casing, a mixed pair such as "aP"
            // keeps the locale's casing, and a lone 'a' or 'A' lowers or raises it.
            if (i + 1 < n && (format.at(i + 1) == u'p' || format.at(i + 1) == u'P')) {
                const bool upper2 = format.at(i + 1) == u'P';
                field(Kind::AmPm, 2, false,
                      upper == upper2 ? (upper ? Casing::Upper : Casing::Lower) : Casing::AsIs);
                i += 2;
            } else {
                field(Kind::AmPm, 1, false, upper ? Casing::Upper : Casing::Lower);
                i += 1;
            }
            break;
        }
        case u'B':  // CLDR's day period ("Bh:mm"), which Qt leaves as a letter: AM/PM comes closest
            field(Kind::AmPm, 1, false, Casing::AsIs);
            i += run;
            break;
        // Every other character, including digits and letters not handled above, stays literal
        // text.
        default: literal += c; ++i; break;
        }
    }
    flush();
    return tokens;
}

bool Has(const Tokens& tokens, Kind kind) {
    for (const Token& t : tokens)
        if (t.kind == kind)
            return true;
    return false;
}

// True for empty text too; only blanks, direction marks and round or square brackets count as
// noise.
bool IsNoise(const std::u16string& text) {
    for (char16_t c : text)
        if (!IsBlank(c) && !IsBidiMark(c) && std::u16string_view(u"()[]").find(c) == std::u16string_view::npos)
            return false;
    return true;
}

// Joins neighbouring literals left behind once fields are removed, so the noise checks see one
// whole leading or trailing literal.
void MergeLiterals(Tokens& tokens) {
    Tokens merged;
    for (Token& t : tokens) {
        if (t.kind == Kind::Literal && !merged.empty() && merged.back().kind == Kind::Literal)
            merged.back().text += t.text;
        else
            merged.push_back(std::move(t));
    }
    tokens = std::move(merged);
}

// Milliseconds and zone names never reach the text: milliseconds are dropped with the
// separator before them, a zone with the blanks and brackets around it.
void DropMillisAndZone(Tokens& tokens) {
    Tokens kept;
    for (Token& t : tokens) {
        if (t.kind == Kind::Millis) {
            // Only a single-character separator goes with the milliseconds: "HH:mm:ss.zzz" loses
            // ".", while a longer literal before them stays.
            if (!kept.empty() && kept.back().kind == Kind::Literal && kept.back().text.size() == 1)
                kept.pop_back();
            continue;
        }
        if (t.kind != Kind::Zone)
            kept.push_back(std::move(t));
    }
    MergeLiterals(kept);
    // Example "HH:mm:ss (t)": without the zone, " (" and ")" merge into " ()", which is noise and
    // is removed from the end.
    if (!kept.empty() && kept.front().kind == Kind::Literal && IsNoise(kept.front().text))
        kept.erase(kept.begin());
    if (!kept.empty() && kept.back().kind == Kind::Literal && IsNoise(kept.back().text))
        kept.pop_back();
    tokens = std::move(kept);
}

// Short time formats stop at minutes; the seconds go after them with the same separator
// that stands between hours and minutes (":" when that is not plain punctuation).
void EnsureSeconds(Tokens& tokens) {
    if (Has(tokens, Kind::Second))
        return;
    // Only the first Minute gets seconds after it; a pattern with no Minute is left as is, to be
    // replaced in Build.
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != Kind::Minute)
            continue;
        std::u16string separator = u":";
        if (i >= 2 && tokens[i - 1].kind == Kind::Literal && tokens[i - 2].kind == Kind::Hour) {
            const std::u16string& between = tokens[i - 1].text;
            // Example: "HH.mm" gains ".ss" after the minutes, while "H'h'mm", whose separator is a
            // letter, gains ":ss".
            bool punctuation = !between.empty() && between.size() <= 2;
            for (char16_t c : between)
                punctuation = punctuation && !QChar(c).isLetterOrNumber() && !IsBlank(c);
            if (punctuation)
                separator = between;
        }
        tokens.insert(tokens.begin() + long(i) + 1,
                      {Token{Kind::Literal, 0, false, Casing::AsIs, separator, {}},
                       Token{Kind::Second, 2, false, Casing::AsIs, {}, {}}});
        return;
    }
}

// Compiled patterns plus what formatting and parsing share: hour12 selects the 12-hour clock, and
// zero is the code point of the locale's zero digit, with the other nine digits taken as the next
// nine code points.
struct LocaleText {
    Tokens date, time;
    bool hour12 = false;
    char32_t zero = U'0';
};

// Qt's time field (QDateTimeParser) reads past the end of its text when an upper- or
// lower-cased AM/PM comes before other parts of the time and the two texts differ in length
// (Ewe: "ŊDI ga 9:05:07"); the locale's own casing is read safely. So an AM/PM that leads is
// written as the locale writes it. Older texts in the other casing still read: AM/PM is
// matched without regard to case.
void KeepLeadingAmPmAsWritten(Tokens& time) {
    bool fieldFollows = false;
    // Walking from the end, fieldFollows turns true at the first non-literal, so only an AM/PM
    // with a field after it is reset: "h:mm:ss A" keeps its upper case, while "Ah:mm:ss" goes to
    // the locale's own.
    for (auto it = time.rbegin(); it != time.rend(); ++it) {
        if (it->kind == Kind::AmPm && fieldFollows)
            it->casing = Casing::AsIs;
        fieldFollows = fieldFollows || it->kind != Kind::Literal;
    }
}

std::unique_ptr<LocaleText> Build(const std::string& name) {
    QLocale locale(QString::fromStdString(name));
    if (locale.language() == QLocale::C)  // a name Qt does not know
        locale = QLocale(QLocale::English, QLocale::UnitedStates);

    auto text = std::make_unique<LocaleText>();
    text->date = Tokenize(locale.dateFormat(QLocale::ShortFormat));
    text->time = Tokenize(locale.timeFormat(QLocale::ShortFormat));
    DropMillisAndZone(text->date);
    DropMillisAndZone(text->time);
    EnsureSeconds(text->time);

    // A date that is not all numbers (no short format in Qt's data has names today) or
    // a pattern that cannot carry the whole moment falls back to an unambiguous one.
    const bool dateNumeric = Has(text->date, Kind::Day) && Has(text->date, Kind::Month) &&
                             Has(text->date, Kind::Year) && !Has(text->date, Kind::DayName) &&
                             !Has(text->date, Kind::MonthName);
    if (!dateNumeric)
        text->date = Tokenize(QStringLiteral("yyyy-MM-dd"));
    if (!Has(text->time, Kind::Hour) || !Has(text->time, Kind::Minute) || !Has(text->time, Kind::Second))
        text->time = Tokenize(QStringLiteral("HH:mm:ss"));

    // The 12-hour clock needs both an 'h' hour and an AM/PM field; with more than one Hour token
    // the last one decides. This runs after the fallbacks, so a replacement pattern is judged too.
    for (const Token& t : text->time)
        if (t.kind == Kind::Hour)
            text->hour12 = t.hLetter && Has(text->time, Kind::AmPm);
    // Must come before the AM/PM texts are filled below, since those read the casing it resets.
    KeepLeadingAmPmAsWritten(text->time);

    const QString zero = locale.zeroDigit();
    // zeroDigit can be a surrogate pair in UTF-16; toUcs4 yields its single code point, and '0'
    // when there is none.
    text->zero = zero.isEmpty() ? U'0' : char32_t(zero.toUcs4().value(0, U'0'));
    QString am = locale.amText(), pm = locale.pmText();
    // Parsing tells AM from PM without regard to case, so empty or case-equal texts are replaced
    // by "AM" and "PM".
    if (am.isEmpty() || pm.isEmpty() || am.compare(pm, Qt::CaseInsensitive) == 0) {
        am = QStringLiteral("AM");
        pm = QStringLiteral("PM");
    }
    for (Token& t : text->time) {
        if (t.kind != Kind::AmPm)
            continue;
        // Each AM/PM token gets its own pair of texts in its casing; AsIs keeps the locale's.
        const auto cased = [&](const QString& s) {
            return ToU16(t.casing == Casing::Upper ? s.toUpper() : t.casing == Casing::Lower ? s.toLower() : s);
        };
        t.text = cased(am);
        t.pmText = cased(pm);
    }
    return text;
}

// The compiled text of the current locale. Reports format and parse thousands of rows, so
// the patterns are built once per locale name and rebuilt only when the environment
// names another locale.
const LocaleText& Current() {
    // The returned reference stays valid only until a call on the same thread sees another locale
    // name, which replaces the object.
    thread_local std::string key;
    thread_local std::unique_ptr<LocaleText> text;
    std::string name = UserLocaleName();
    if (!text || name != key) {
        text = Build(name);
        key = std::move(name);
    }
    return *text;
}

// Writes a code point as one UTF-16 unit below 0x10000, else as a surrogate pair.
void AppendCodePoint(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += char16_t(cp);
    } else {
        cp -= 0x10000;
        out += char16_t(0xD800 + (cp >> 10));
        out += char16_t(0xDC00 + (cp & 0x3FF));
    }
}

// Digits are collected least significant first, then padded with zero digits up to width and
// written most significant first. A longer value is not cut: 7 at width 2 gives "07", and 123
// gives "123". Each digit is zero + d, so locales with their own digits are written in them.
void AppendNumber(std::u16string& out, int value, int width, char32_t zero) {
    char digits[12];
    int n = 0;
    do {
        digits[n++] = char(value % 10);
        value /= 10;
    } while (value > 0 && n < 12);
    for (int pad = n; pad < width; ++pad)
        AppendCodePoint(out, zero);
    while (n > 0)
        AppendCodePoint(out, zero + char32_t(digits[--n]));
}

void FormatTokens(const LocaleText& lt, const Tokens& tokens, const DateTimeParts& p, std::u16string& out) {
    for (const Token& t : tokens) {
        switch (t.kind) {
        case Kind::Literal: out += t.text; break;
        case Kind::Day: AppendNumber(out, p.day, t.width, lt.zero); break;
        case Kind::Month: AppendNumber(out, p.month, t.width, lt.zero); break;
        case Kind::Year: AppendNumber(out, p.year, t.width, lt.zero); break;
        case Kind::Hour: {
            int h = p.hour;
            if (lt.hour12) {
                // On the 12-hour clock 0 becomes 12, 13 becomes 1 and 12 stays 12.
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            AppendNumber(out, h, t.width, lt.zero);
            break;
        }
        case Kind::Minute: AppendNumber(out, p.minute, t.width, lt.zero); break;
        case Kind::Second: AppendNumber(out, p.second, t.width, lt.zero); break;
        // Hours 0 to 11 take the AM text, 12 to 23 the PM text.
        case Kind::AmPm: out += p.hour < 12 ? t.text : t.pmText; break;
        case Kind::DayName:
        case Kind::MonthName:
        case Kind::Millis:
        case Kind::Zone: break;  // never left in a compiled pattern
        }
    }
}

// Reads text against a token list, left to right.
class Reader {
public:
    Reader(const LocaleText& lt, std::u16string_view text) : lt_(lt), s_(text) {}

    bool AtEnd() const { return pos_ == s_.size(); }
    void SkipBlanks() {
        while (pos_ < s_.size() && IsBlank(s_[pos_]))
            ++pos_;
    }

    // pm and sawAmPm build up across the date and time calls; on failure p may be partly filled
    // and the position stays where the mismatch was found.
    bool ReadTokens(const Tokens& tokens, DateTimeParts& p, bool& pm, bool& sawAmPm) {
        for (const Token& t : tokens) {
            bool ok = true;
            switch (t.kind) {
            case Kind::Literal: ok = ReadLiteral(t.text); break;
            case Kind::Day: ok = ReadNumber(2, p.day); break;
            case Kind::Month: ok = ReadNumber(2, p.month); break;
            case Kind::Year: ok = ReadNumber(4, p.year); break;
            case Kind::Hour: ok = ReadNumber(2, p.hour); break;
            case Kind::Minute: ok = ReadNumber(2, p.minute); break;
            case Kind::Second: ok = ReadNumber(2, p.second); break;
            case Kind::AmPm: ok = ReadAmPm(t, pm); sawAmPm = sawAmPm || ok; break;
            case Kind::DayName:
            case Kind::MonthName:
            case Kind::Millis:
            case Kind::Zone: break;  // never left in a compiled pattern
            }
            if (!ok)
                return false;
        }
        return true;
    }

private:
    // Blanks match any run of blanks (a typed space for a no-break space); direction marks
    // are optional on both sides.
    bool ReadLiteral(const std::u16string& literal) {
        for (char16_t c : literal) {
            if (IsBlank(c)) {
                // A blank in the pattern matches any run of blanks in the text, including none at
                // all.
                SkipBlanks();
            } else if (IsBidiMark(c)) {
                while (pos_ < s_.size() && IsBidiMark(s_[pos_]))
                    ++pos_;
            } else {
                // Direction marks in the text are skipped before each other pattern character; any
                // other mismatch fails.
                while (pos_ < s_.size() && IsBidiMark(s_[pos_]) && s_[pos_] != c)
                    ++pos_;
                if (pos_ >= s_.size() || s_[pos_] != c)
                    return false;
                ++pos_;
            }
        }
        return true;
    }

    // A digit in ASCII or in the locale's own digits; its length in code units, 0 if none.
    int DigitAt(size_t at, int& value) const {
        if (at >= s_.size())
            return 0;
        const char16_t c = s_[at];
        if (c >= u'0' && c <= u'9') {
            value = c - u'0';
            return 1;
        }
        // Locales that write ASCII digits read only ASCII ones; others also accept their own ten
        // digits, decoding a surrogate pair when the digit lies beyond U+FFFF.
        if (lt_.zero == U'0')
            return 0;
        char32_t cp = c;
        int length = 1;
        if (c >= 0xD800 && c < 0xDC00 && at + 1 < s_.size() && s_[at + 1] >= 0xDC00 && s_[at + 1] < 0xE000) {
            cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(s_[at + 1]) - 0xDC00);
            length = 2;
        }
        if (cp < lt_.zero || cp > lt_.zero + 9)
            return 0;
        value = int(cp - lt_.zero);
        return length;
    }

    bool ReadNumber(int maxDigits, int& out) {
        int value = 0, digits = 0, digit = 0;
        // Reads greedily up to maxDigits and stops at the first non-digit, so a year "24" reads as
        // 24, and a day "123" reads 12, leaving "3" for the next token.
        while (digits < maxDigits) {
            const int length = DigitAt(pos_, digit);
            if (length == 0)
                break;
            value = value * 10 + digit;
            pos_ += size_t(length);
            ++digits;
        }
        if (digits == 0)
            return false;
        out = value;
        return true;
    }

    bool MatchesAt(std::u16string_view word) const {
        // An empty word never matches, and the length check keeps the comparison inside the text.
        if (word.empty() || s_.size() - pos_ < word.size())
            return false;
        const QStringView have(s_.data() + pos_, qsizetype(word.size()));
        return have.compare(QStringView(word.data(), qsizetype(word.size())), Qt::CaseInsensitive) == 0;
    }

    bool ReadAmPm(const Token& t, bool& pm) {
        const std::u16string_view am = t.text, pmText = t.pmText;
        const bool isAm = MatchesAt(am), isPm = MatchesAt(pmText);
        if (!isAm && !isPm)
            return false;
        // When both texts match, as when one starts the other, the longer one wins, and the
        // position moves past the text chosen.
        pm = isPm && (!isAm || pmText.size() > am.size());
        pos_ += pm ? pmText.size() : am.size();
        return true;
    }

    const LocaleText& lt_;
    std::u16string_view s_;
    size_t pos_ = 0;
};

// Writes tokens in Qt format notation: a literal is quoted when it has an ASCII letter or an
// apostrophe, with each apostrophe doubled, so "h" becomes "'h'"; fields repeat their letter width
// times, and AM/PM becomes "AP", "ap" or "Ap" by casing.
void AppendQtNotation(const Tokens& tokens, std::u16string& out) {
    for (const Token& t : tokens) {
        switch (t.kind) {
        case Kind::Literal: {
            bool quote = false;
            for (char16_t c : t.text)
                quote = quote || (c < 128 && std::isalpha(int(c))) || c == u'\'';
            if (!quote) {
                out += t.text;
                break;
            }
            out += u'\'';
            for (char16_t c : t.text)
                out += c == u'\'' ? std::u16string(u"''") : std::u16string(1, c);
            out += u'\'';
            break;
        }
        case Kind::Day: out.append(size_t(t.width), u'd'); break;
        case Kind::Month: out.append(size_t(t.width), u'M'); break;
        case Kind::Year: out.append(size_t(t.width), u'y'); break;
        case Kind::Hour: out.append(size_t(t.width), t.hLetter ? u'h' : u'H'); break;
        case Kind::Minute: out.append(size_t(t.width), u'm'); break;
        case Kind::Second: out.append(size_t(t.width), u's'); break;
        case Kind::AmPm:
            out += t.casing == Casing::Upper ? u"AP" : t.casing == Casing::Lower ? u"ap" : u"Ap";
            break;
        case Kind::DayName:
        case Kind::MonthName:
        case Kind::Millis:
        case Kind::Zone: break;  // never left in a compiled pattern
        }
    }
}


// The compiled text of a named locale, for moments written under an earlier one.
const LocaleText& Named(const std::string& name) {
    // Entries are never removed, so each distinct name is built once per thread and references
    // returned here stay valid for the thread's life.
    thread_local std::map<std::string, std::unique_ptr<LocaleText>> built;
    auto& text = built[name];
    if (!text)
        text = Build(name);
    return *text;
}

std::u16string FormatWith(const LocaleText& lt, const DateTimeParts& parts) {
    std::u16string out;
    out.reserve(32);
    FormatTokens(lt, lt.date, parts, out);
    // A single space joins date and time; ParseWith accepts any run of blanks there.
    out += u' ';
    FormatTokens(lt, lt.time, parts, out);
    return out;
}

bool ParseWith(const LocaleText& lt, std::u16string_view text, DateTimeParts& parts) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);

    DateTimeParts p;
    bool pm = false, sawAmPm = false;
    Reader reader(lt, text);
    if (!reader.ReadTokens(lt.date, p, pm, sawAmPm))
        return false;
    reader.SkipBlanks();
    // A date alone parses; the time fields then keep the values a default DateTimeParts starts
    // with.
    if (!reader.AtEnd()) {
        if (!reader.ReadTokens(lt.time, p, pm, sawAmPm))
            return false;
        reader.SkipBlanks();
        if (!reader.AtEnd())
            return false;
        // On a 12-hour clock the hour must be 1 to 12 with an AM/PM read: 12 AM gives 0, 12 PM
        // gives 12, and 3 PM gives 15.
        if (lt.hour12) {
            if (!sawAmPm || p.hour < 1 || p.hour > 12)
                return false;
            p.hour = p.hour % 12 + (pm ? 12 : 0);
        }
    }
    // parts is written only on success, so a failed parse leaves the caller's value untouched.
    parts = p;
    return true;
}

}  // namespace

std::u16string Format(const DateTimeParts& parts) {
    return FormatWith(Current(), parts);
}

// For each field, every value in its range is measured with width and the first widest one is
// kept; AM/PM takes the AM text on a tie.
std::u16string WidestText(const std::function<int(std::u16string_view)>& width, int firstYear, int lastYear) {
    const LocaleText& lt = Current();
    // The widest of a field's values as the pattern writes them.
    auto widestNumber = [&](int first, int last, int digits) {
        std::u16string widest, text;
        int widestWidth = -1;
        for (int value = first; value <= last; ++value) {
            text.clear();
            AppendNumber(text, value, digits, lt.zero);
            if (const int w = width(text); w > widestWidth) {
                widestWidth = w;
                widest = text;
            }
        }
        return widest;
    };
    // Years are held to 100 through 9999: (50, 20000) becomes 100 to 9999, and a lastYear below
    // firstYear becomes firstYear. With four-digit year fields, 100 is written "0100".
    firstYear = std::max(firstYear, 100);
    lastYear = std::clamp(lastYear, firstYear, 9999);
    std::u16string out;
    auto append = [&](const Tokens& tokens) {
        for (const Token& t : tokens) {
            switch (t.kind) {
            case Kind::Literal: out += t.text; break;
            case Kind::Day: out += widestNumber(1, 31, t.width); break;
            case Kind::Month: out += widestNumber(1, 12, t.width); break;
            case Kind::Year: out += widestNumber(firstYear, lastYear, t.width); break;
            case Kind::Hour: out += lt.hour12 ? widestNumber(1, 12, t.width) : widestNumber(0, 23, t.width); break;
            case Kind::Minute:
            case Kind::Second: out += widestNumber(0, 59, t.width); break;
            case Kind::AmPm: out += width(t.text) >= width(t.pmText) ? t.text : t.pmText; break;
            case Kind::DayName:
            case Kind::MonthName:
            case Kind::Millis:
            case Kind::Zone: break;  // never left in a compiled pattern
            }
        }
    };
    append(lt.date);
    out += u' ';
    append(lt.time);
    return out;
}

bool Parse(std::u16string_view text, DateTimeParts& parts) {
    return ParseWith(Current(), text, parts);
}

// Formats and parses under a given locale through Named's cache, whatever the environment names.
std::u16string FormatIn(const std::string& locale, const DateTimeParts& parts) {
    return FormatWith(Named(locale), parts);
}

bool ParseIn(const std::string& locale, std::u16string_view text, DateTimeParts& parts) {
    return ParseWith(Named(locale), text, parts);
}

// Date and time patterns joined by one space, the same way FormatWith writes them.
std::u16string Pattern() {
    const LocaleText& lt = Current();
    std::u16string out;
    AppendQtNotation(lt.date, out);
    out += u' ';
    AppendQtNotation(lt.time, out);
    return out;
}

std::u16string DatePattern() {
    std::u16string out;
    AppendQtNotation(Current().date, out);
    return out;
}

std::u16string TimePattern() {
    std::u16string out;
    AppendQtNotation(Current().time, out);
    return out;
}

}  // namespace datetext
}  // namespace handheld

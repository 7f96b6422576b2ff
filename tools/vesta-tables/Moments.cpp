#include "Moments.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

#include <cstdio>
#include <cstdlib>
#include <regex>

using handheld::DateTime;
using handheld::DateTimeParts;

namespace {

QDateTime LocalQt(const DateTimeParts& p) {
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second), Qt::LocalTime);
}

}  // namespace

std::string IsoWithOffset(const DateTime& local) {
    DateTimeParts p;
    if (!local.GetParts(p))
        return {};
    // A wall-clock time that a change to summer time skipped still gets the offset Qt
    // settles on for it; the clock time itself is written as the diary holds it.
    const int offset = LocalQt(p).offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", p.year, p.month, p.day,
                  p.hour, p.minute, p.second, offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return text;
}

std::optional<DateTime> ParseIsoMoment(std::string_view text) {
    static const std::regex form(
        R"((\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,]\d{1,9})?)?)?)"
        R"( *(Z|z|[+-]\d{2}(?::?\d{2})?)?)");
    // Blanks around the moment are no part of it. The longest moment is well under 48
    // characters; anything longer is not one, and never reaches the (recursive) matcher.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    if (text.size() > 48)
        return std::nullopt;
    std::cmatch m;
    if (!std::regex_match(text.data(), text.data() + text.size(), m, form))
        return std::nullopt;
    auto number = [&](int group) { return m[group].matched ? std::atoi(m[group].str().c_str()) : 0; };
    const QDate date(number(1), number(2), number(3));
    const QTime time(number(4), number(5), number(6));
    if (!date.isValid() || !time.isValid() || (m[4].matched && number(4) > 23))
        return std::nullopt;

    QDateTime moment(date, time, Qt::LocalTime);
    if (m[7].matched) {
        const std::string zone = m[7].str();
        int offset = 0;
        if (zone != "Z" && zone != "z") {
            const int hours = std::atoi(zone.substr(1, 2).c_str());
            std::string rest = zone.substr(3);
            if (!rest.empty() && rest[0] == ':')
                rest.erase(0, 1);
            const int mins = rest.empty() ? 0 : std::atoi(rest.c_str());
            if (hours > 18 || mins > 59)
                return std::nullopt;
            offset = (hours * 3600 + mins * 60) * (zone[0] == '-' ? -1 : 1);
        }
        moment = QDateTime(date, time, QTimeZone(offset)).toLocalTime();
    }
    const QDate d = moment.date();
    const QTime t = moment.time();
    const DateTime local = DateTime::FromParts(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
    if (local.status != DateTime::valid)
        return std::nullopt;
    return local;
}

std::optional<DateTime> StoredMoment(const std::u16string& text) {
    DateTime moment;
    if (!moment.Parse(text))
        return std::nullopt;
    return moment;
}

/*
 * Formats OLE day counts, moments and numbers in the user's locale. The constructor chooses the
 * locale once and fixes its short date format to show a four-digit year. Day, Time and Moment use
 * the stored formats. Number, Whole and Amount switch to exponent form for values that are not
 * finite or are at least 1e12.
 */
#include "LocaleText.h"

#include <QDate>
#include <QTime>

#include <cmath>

LocaleText::LocaleText() : locale_(QString::fromStdString(handheld::UserLocaleName())) {
    // An unknown locale name gives QLocale::C, which is replaced by US English.
    if (locale_.language() == QLocale::C)  // a name Qt does not know
        locale_ = QLocale(QLocale::English, QLocale::UnitedStates);
    dateFormat_ = locale_.dateFormat(QLocale::ShortFormat);
    // A two-digit year pattern is widened, so "M/d/yy" becomes "M/d/yyyy".
    if (!dateFormat_.contains(QStringLiteral("yyyy")))
        dateFormat_.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    timeFormat_ = locale_.timeFormat(QLocale::ShortFormat);
}

namespace {
// Beyond this a value's whole digits say nothing more to a reader.
constexpr double kLargestFixed = 1e12;
bool Fixed(double value) { return std::isfinite(value) && std::fabs(value) < kLargestFixed; }
}  // namespace

QString LocaleText::Day(double days) const {
    if (!(std::fabs(days) < 1e7))  // far outside the dates a table can hold
        return QStringLiteral("?");
    // The fraction of the day is floored, so 1.75 names the same date as 1. The guard keeps the
    // value well inside the range QDate::addDays can handle.
    return locale_.toString(QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(days))), dateFormat_);
}

QString LocaleText::Time(const handheld::DateTime& moment) const {
    handheld::DateTimeParts p;
    moment.GetParts(p);
    return locale_.toString(QTime(p.hour, p.minute, p.second), timeFormat_);
}

QString LocaleText::Moment(const handheld::DateTime& moment) const {
    return Day(moment.days) + QLatin1Char(' ') + Time(moment);
}

QString LocaleText::Number(double value, int decimals) const {
    return Fixed(value) ? locale_.toString(value, 'f', decimals) : locale_.toString(value, 'g', 6);
}

QString LocaleText::Whole(double value) const { return Number(std::round(value), 0); }

QString LocaleText::Amount(double value) const {
    if (!Fixed(value))
        return Number(value, 2);
    const long long hundredths = std::llround(value * 100);
    // The number of decimals follows from the hundredths. For 1.5 there are 150 hundredths: not a
    // multiple of 100 but a multiple of 10, so one decimal, "1.5". For 0.25 there are 25
    // hundredths, so two decimals. For 28 there are 2800 hundredths, so none.
    return locale_.toString(value, 'f', hundredths % 100 == 0 ? 0 : hundredths % 10 == 0 ? 1 : 2);
}

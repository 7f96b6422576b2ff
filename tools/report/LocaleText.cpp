#include "LocaleText.h"

#include <QDate>
#include <QTime>

#include <cmath>

LocaleText::LocaleText() : locale_(QString::fromStdString(handheld::UserLocaleName())) {
    if (locale_.language() == QLocale::C)  // a name Qt does not know
        locale_ = QLocale(QLocale::English, QLocale::UnitedStates);
    dateFormat_ = locale_.dateFormat(QLocale::ShortFormat);
    if (!dateFormat_.contains(QStringLiteral("yyyy")))
        dateFormat_.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    timeFormat_ = locale_.timeFormat(QLocale::ShortFormat);
}

QString LocaleText::Day(double days) const {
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

QString LocaleText::Number(double value, int decimals) const { return locale_.toString(value, 'f', decimals); }

QString LocaleText::Whole(double value) const { return locale_.toString(static_cast<int>(std::lround(value))); }

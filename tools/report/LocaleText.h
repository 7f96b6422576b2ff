#pragma once
// Dates, times and numbers as the person's locale (LC_ALL, LC_TIME, LANG) writes them, with
// the year in full as the diary writes it.

#include <QLocale>
#include <QString>

#include "platform/ole/DateTime.h"

class LocaleText {
public:
    LocaleText();

    QString Day(double oleDays) const;  // the date of an OLE day or moment
    QString Time(const handheld::DateTime& moment) const;
    QString Moment(const handheld::DateTime& moment) const;
    // A value too large for fixed decimals (1e308, inf) is written in exponent form.
    QString Number(double value, int decimals) const;
    QString Whole(double value) const;
    // A quantity with at most two decimals, trailing zeros dropped: "28", "1.5", "0.25".
    QString Amount(double value) const;

private:
    QLocale locale_;
    QString dateFormat_, timeFormat_;
};

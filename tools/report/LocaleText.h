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
    QString Number(double value, int decimals) const;
    QString Whole(double value) const;

private:
    QLocale locale_;
    QString dateFormat_, timeFormat_;
};

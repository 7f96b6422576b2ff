#pragma once
// Planned visits and intakes as an iCalendar (RFC 5545) calendar, so that they can be taken
// into a desktop or phone calendar.

#include <iosfwd>
#include <string>

#include "device/store/RecordTable.h"
#include "device/store/Records.h"

// `stamp` is the DTSTAMP of every event, a UTC date-time such as "20261212T134500Z".
void WriteCalendar(std::ostream& out, const CRecordTable<TVisitDoctor>& visits, const std::string& stamp);
void WriteCalendar(std::ostream& out, const CRecordTable<TTakeMedicine>& intakes, const std::string& stamp);

// The current time as a DTSTAMP value.
std::string CurrentUtcStamp();

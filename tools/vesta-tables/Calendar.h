#pragma once
// Planned visits and intakes as an iCalendar (RFC 5545) calendar, so that they can be taken
// into a desktop or phone calendar.
//
// Each event's UID is made from what identifies the visit or intake, not from its row: a
// hash of the kind, the moment and the doctor or medication. Exporting again after rows were
// added or deleted gives every remaining event the UID it had, so a calendar that imports
// the new file updates its events instead of doubling them. Two rows alike in all three
// (the same doctor twice at the same moment) are told apart by their order among themselves.

#include <iosfwd>
#include <string>

#include "device/store/RecordTable.h"
#include "device/store/Records.h"

struct CalendarOptions {
    std::string stamp;              // DTSTAMP of every event, a UTC date-time ("20261212T134500Z")
    int durationMinutes = -1;       // -1: visits last an hour, intakes have no duration; 0: none
};

// Visits, with the doctor's address as LOCATION and the phones from the doctors table.
void WriteCalendar(std::ostream& out, const CRecordTable<TVisitDoctor>& visits, const CRecordTable<TDoctor>& doctors,
                   const CalendarOptions& options);
// Intakes, summarised with their quantity and the medication's measure.
void WriteCalendar(std::ostream& out, const CRecordTable<TTakeMedicine>& intakes,
                   const CRecordTable<TMedicine>& medicines, const CalendarOptions& options);

// The UID of an event: `kind` "visit" or "intake", the local start ("20260301T143000"), the
// doctor or medication, and 1 for the first of identical events, 2 for the second, ...
std::string EventUid(const std::string& kind, const std::string& start, const std::u16string& name, int occurrence);

// The current time as a DTSTAMP value.
std::string CurrentUtcStamp();

/*
 * Turns visit and intake tables into iCalendar text. Each public WriteCalendar passes
 * WriteCalendarOf a lambda that maps a row to an Event. WriteCalendarOf writes the calendar
 * header, then one WriteEvent per row, then the footer. Every line passes through one
 * ContentWriter, which folds long lines, and values pass through Text for escaping. One UidMaker
 * lives for the whole export, so identical events are numbered in row order.
 */
#include "Calendar.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <ostream>
#include <tuple>

#include "DiaryEntries.h"
#include "device/entry/LeadTimes.h"
#include "platform/core/Text.h"

namespace {

// Content lines end in CR LF and are folded so that no line is longer than 75 octets; a fold
// never splits a UTF-8 sequence.
class ContentWriter {
public:
    explicit ContentWriter(std::ostream& out) : out_(out) {}

    // Example: a 160-octet line is written as 75 octets, then a continuation of 74 after its
    // leading blank, then the last 11. Before each cut, the loop steps back over continuation
    // bytes (10xxxxxx), so a multi-byte character begins the next piece.
    void Line(const std::string& name, const std::string& value) {
        const std::string line = name + ":" + value;
        std::size_t start = 0, limit = 75;
        while (line.size() - start > limit) {
            std::size_t cut = start + limit;
            while (cut > start && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
                --cut;
            out_ << line.substr(start, cut - start) << "\r\n ";
            start = cut;
            limit = 74;  // the leading blank of a continuation line counts
        }
        out_ << line.substr(start) << "\r\n";
    }

private:
    std::ostream& out_;
};

// TEXT values escape backslashes, semicolons, commas and line breaks.
std::string Text(const std::u16string& text) {
    std::string escaped;
    const std::string utf8 = handheld::Utf16ToUtf8(text);
    // Example: "a,b\r\nc" becomes "a\,b\nc". A lone CR or LF also becomes the two characters \n.
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '\\' || c == ';' || c == ',')
            escaped += '\\', escaped += c;
        else if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')
            continue;  // CR LF is one line break
        else if (c == '\n' || c == '\r')
            escaped += "\\n";
        else
            escaped += c;
    }
    return escaped;
}

// A floating local date-time: the moment as the diary holds it, with no zone.
bool LocalDateTime(const DateTime& moment, std::string& value) {
    handheld::DateTimeParts p;
    // A moment GetParts cannot split makes WriteEvent skip the row. The 15-character result fits
    // text.
    if (!moment.GetParts(p))
        return false;
    char text[20];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02d", p.year, p.month, p.day, p.hour,
                  p.minute, p.second);
    value = text;
    return true;
}

// The lines of an address as one line, for a calendar's one-line location.
std::u16string OneLine(const std::u16string& text) {
    std::u16string line, part;
    // Example: "Street 1 \r\nCity" becomes "Street 1, City". The CR flushes the first line with
    // its blank trimmed, the LF flushes an empty part that adds nothing, and the final flush adds
    // the city.
    auto flush = [&] {
        const auto first = part.find_first_not_of(u" \t");
        if (first != std::u16string::npos) {
            const auto last = part.find_last_not_of(u" \t");
            line += (line.empty() ? u"" : u", ") + part.substr(first, last - first + 1);
        }
        part.clear();
    };
    for (char16_t c : text) {
        if (c == u'\r' || c == u'\n')
            flush();
        else
            part += c;
    }
    flush();
    return line;
}

// One row's calendar content before escaping. Empty location, contact and description are left out
// of the output.
struct Event {
    std::string kind;          // "visit" or "intake"
    std::u16string name;       // doctor or medication: part of the UID
    std::u16string summary;
    std::u16string description;
    std::u16string location;
    std::u16string contact;
    int durationMinutes = 0;   // 0: none
};

// Counts identical events, so that each of them keeps its own UID.
class UidMaker {
public:
    std::string Next(const std::string& kind, const std::string& start, const std::u16string& name) {
        // The first sighting of a key gives 1 and the next identical one gives 2. The map belongs
        // to one export, so numbering restarts with each calendar.
        const int occurrence = ++seen_[std::make_tuple(kind, start, name)];
        return EventUid(kind, start, name, occurrence);
    }

private:
    std::map<std::tuple<std::string, std::string, std::u16string>, int> seen_;
};

template <class R>
void WriteEvent(ContentWriter& w, UidMaker& uids, const R& record, const Event& e, const std::string& stamp) {
    std::string start;
    // The check comes before BEGIN and before a UID is asked for, so a skipped row writes nothing
    // and does not advance the count.
    if (!LocalDateTime(record.date, start))
        return;  // a row without a valid moment has no place in a calendar
    w.Line("BEGIN", "VEVENT");
    w.Line("UID", uids.Next(e.kind, start, e.name));
    w.Line("DTSTAMP", stamp);
    w.Line("DTSTART", start);
    if (e.durationMinutes > 0)
        w.Line("DURATION", "PT" + std::to_string(e.durationMinutes) + "M");
    w.Line("SUMMARY", Text(e.summary));
    if (!e.location.empty())
        w.Line("LOCATION", Text(e.location));
    if (!e.contact.empty())
        w.Line("CONTACT", Text(e.contact));
    if (!e.description.empty())
        w.Line("DESCRIPTION", Text(e.description));
    if (record.remind) {
        // An index the lead-time table does not have reminds at the moment itself.
        const int minutes = std::max(0, LeadTimeMinutes(record.before));
        std::u16string text;
        record.GetReminderText(text);
        w.Line("BEGIN", "VALARM");
        w.Line("ACTION", "DISPLAY");
        w.Line("DESCRIPTION", Text(text));
        // The leading minus makes the alarm fire that many minutes before DTSTART; 0 fires at the
        // start.
        w.Line("TRIGGER", "-PT" + std::to_string(minutes) + "M");
        w.Line("END", "VALARM");
    }
    w.Line("END", "VEVENT");
}

template <class Table, class EventOf>
void WriteCalendarOf(std::ostream& out, const Table& rows, const CalendarOptions& options, EventOf eventOf) {
    ContentWriter w(out);
    UidMaker uids;
    w.Line("BEGIN", "VCALENDAR");
    w.Line("VERSION", "2.0");
    // Every event shares options.stamp, so one export has a single DTSTAMP.
    w.Line("PRODID", "-//Heronway//Vesta 1.0//EN");
    w.Line("CALSCALE", "GREGORIAN");
    for (const auto& row : rows)
        WriteEvent(w, uids, row, eventOf(row), options.stamp);
    w.Line("END", "VCALENDAR");
}

}  // namespace

std::string EventUid(const std::string& kind, const std::string& start, const std::u16string& name, int occurrence) {
    // Newlines separate the three parts, so a moment and name cannot shift into one another and
    // match a different event. The 40 hex digits of SHA-1 are cut to 32, and a second identical
    // event gains "-2" before the suffix.
    const std::string identity = kind + "\n" + start + "\n" + handheld::Utf16ToUtf8(name);
    const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(identity), QCryptographicHash::Sha1);
    std::string uid = kind + "-" + hash.toHex().left(32).toStdString();
    if (occurrence > 1)
        uid += "-" + std::to_string(occurrence);
    return uid + "@heronway";
}

void WriteCalendar(std::ostream& out, const CRecordTable<TVisitDoctor>& visits, const CRecordTable<TDoctor>& doctors,
                   const CalendarOptions& options) {
    WriteCalendarOf(out, visits, options, [&](const TVisitDoctor& v) {
        Event e;
        e.kind = "visit";
        e.name = v.doctor;
        e.summary = u"Visit doctor " + v.doctor;
        e.description = v.notes;
        // -1 gives an hour; 0 writes no DURATION line.
        e.durationMinutes = options.durationMinutes < 0 ? 60 : options.durationMinutes;
        // When no doctor is found, location and contact stay empty and the notes are the whole
        // description.
        if (const TDoctor* doctor = DoctorNamed(doctors, v.doctor)) {
            e.location = OneLine(doctor->address);
            std::u16string phones;
            if (!doctor->phone.empty())
                phones += u"Phone: " + doctor->phone;
            if (!doctor->cellular.empty())
                phones += (phones.empty() ? u"" : u"\n") + (u"Mobile: " + doctor->cellular);
            if (!phones.empty()) {
                // CONTACT takes the phone when there is one, else the mobile. The description gets
                // both labelled lines after the notes.
                e.contact = doctor->name + u", " + (doctor->phone.empty() ? doctor->cellular : doctor->phone);
                e.description += (e.description.empty() ? u"" : u"\n") + phones;
            }
        }
        return e;
    });
}

void WriteCalendar(std::ostream& out, const CRecordTable<TTakeMedicine>& intakes,
                   const CRecordTable<TMedicine>& medicines, const CalendarOptions& options) {
    WriteCalendarOf(out, intakes, options, [&](const TTakeMedicine& t) {
        Event e;
        e.kind = "intake";
        e.name = t.name;
        const std::u16string measure = MeasureOf(medicines, t.name);
        // Example: quantity "1" and measure "tablets" give "Take <name> 1 tablets". An unknown
        // measure drops the last word.
        e.summary = u"Take " + t.name + u" " + t.quantity + (measure.empty() ? u"" : u" " + measure);
        // For intakes both -1 and 0 mean no DURATION line.
        e.durationMinutes = std::max(0, options.durationMinutes);
        return e;
    });
}

std::string CurrentUtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc {};
    // The result has 16 characters, so it fits text with its terminator.
    gmtime_r(&now, &utc);
    char text[20];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

#include "Calendar.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <ostream>

#include "device/entry/LeadTimes.h"
#include "platform/core/Text.h"

namespace {

// Content lines end in CR LF and are folded so that no line is longer than 75 octets; a fold
// never splits a UTF-8 sequence.
class ContentWriter {
public:
    explicit ContentWriter(std::ostream& out) : out_(out) {}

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
    if (!moment.GetParts(p))
        return false;
    char text[20];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02d", p.year, p.month, p.day, p.hour,
                  p.minute, p.second);
    value = text;
    return true;
}

template <class R>
void WriteEvent(ContentWriter& w, const R& record, int index, const char* uidPrefix,
                const std::u16string& summary, const std::u16string& description, const std::string& stamp) {
    std::string start;
    if (!LocalDateTime(record.date, start))
        return;  // a row without a valid moment has no place in a calendar
    w.Line("BEGIN", "VEVENT");
    w.Line("UID", std::string(uidPrefix) + "-" + std::to_string(index) + "-" + start + "@heronway");
    w.Line("DTSTAMP", stamp);
    w.Line("DTSTART", start);
    w.Line("SUMMARY", Text(summary));
    if (!description.empty())
        w.Line("DESCRIPTION", Text(description));
    if (record.remind) {
        // An index the lead-time table does not have reminds at the moment itself.
        const int minutes = std::max(0, LeadTimeMinutes(record.before));
        std::u16string text;
        record.GetReminderText(text);
        w.Line("BEGIN", "VALARM");
        w.Line("ACTION", "DISPLAY");
        w.Line("DESCRIPTION", Text(text));
        w.Line("TRIGGER", "-PT" + std::to_string(minutes) + "M");
        w.Line("END", "VALARM");
    }
    w.Line("END", "VEVENT");
}

template <class Table, class EventOf> void WriteCalendarOf(std::ostream& out, const Table& rows, EventOf event) {
    ContentWriter w(out);
    w.Line("BEGIN", "VCALENDAR");
    w.Line("VERSION", "2.0");
    w.Line("PRODID", "-//Heronway//Vesta 1.0//EN");
    w.Line("CALSCALE", "GREGORIAN");
    int index = 0;
    for (const auto& row : rows)
        event(w, row, index++);
    w.Line("END", "VCALENDAR");
}

}  // namespace

void WriteCalendar(std::ostream& out, const CRecordTable<TVisitDoctor>& visits, const std::string& stamp) {
    WriteCalendarOf(out, visits, [&](ContentWriter& w, const TVisitDoctor& v, int index) {
        WriteEvent(w, v, index, "visit", u"Visit doctor " + v.doctor, v.notes, stamp);
    });
}

void WriteCalendar(std::ostream& out, const CRecordTable<TTakeMedicine>& intakes, const std::string& stamp) {
    WriteCalendarOf(out, intakes, [&](ContentWriter& w, const TTakeMedicine& t, int index) {
        WriteEvent(w, t, index, "intake", u"Take " + t.name + u" (" + t.quantity + u")", u"", stamp);
    });
}

std::string CurrentUtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc {};
    gmtime_r(&now, &utc);
    char text[20];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

#pragma once
// Inside the framework: the Qt widgets behind the edits, report lists and date pickers of
// templates, each keeping the state the platform keeps for such a control as typed fields.
// Not for device code (includes Qt).

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeView>
#include <optional>
#include <string>
#include <vector>

#include "platform/framework/qt/ReportListModel.h"
#include "platform/framework/qt/Types.h"

namespace handheld {

// The text a program last put into an edit, as it was given. An edit shows some texts
// differently from how they are stored (a multi-line edit shows every kind of line break as
// one), so reading it back would rewrite them; while the person has not changed what the
// edit shows, the given text is what the edit holds.
class GivenText {
public:
    void Remember(std::u16string given, QString shown);
    // The given text while `shownNow` is still what was shown for it.
    const std::u16string* Unchanged(const QString& shownNow) const;

private:
    std::optional<std::u16string> given_;
    QString shown_;
};

// Read-only edits show the button face behind their text, as the platform draws them.
void ShowReadOnly(QWidget* edit, bool readOnly);

// A one-line edit: holds any length a table holds.
class LineEditWidget : public QLineEdit {
public:
    explicit LineEditWidget(QWidget* parent);
    GivenText given;
};

// A multi-line edit (addresses and notes). Stored texts write line breaks as CR LF; a
// typed line break reads back as CR LF.
class TextEditWidget : public QPlainTextEdit {
public:
    explicit TextEditWidget(QWidget* parent);
    GivenText given;
    // How a stored text is shown: CR LF, CR CR LF, a lone CR or LF, U+2028 and U+2029 are
    // each one line break.
    static QString Shown(const std::u16string& stored);
    // What the shown text stores as: every line break CR LF.
    static std::u16string Stored(const QString& shown);
};

// A report-style list view: its columns and rows (ReportListModel), and its extended style.
class ReportListWidget : public QTreeView {
public:
    explicit ReportListWidget(QWidget* parent);
    ReportListModel* Rows() const { return m_rows; }
    // Selects the row alone (or adds it, in a list that selects several) and makes it current.
    void SelectRow(int row, bool alone);
    // The first selected row after `row` (-1: from the first row), or -1 when there is none.
    int NextSelectedRow(int row) const;
    DWORD extendedStyle = 0;

private:
    ReportListModel* m_rows;
};

// A date picker (the date of a moment) or a time picker (its time), shown in the user's
// locale exactly as the stored date-time text writes that part.
//
// A time picker is typed into as any desktop time field: a part (the hour, the minutes) is
// typed over where the cursor is; with the whole text selected, a whole time is typed as
// text from its first digit ("9:30:00 AM", "9:30 pm", "21:30", "0930") and taken when Enter,
// Tab, the "ok" or a click elsewhere ends it (Esc goes back to the time before, as does a
// text that names no time); A or P (or the first letter of the locale's own texts) switches
// a 12-hour time to AM or PM.
class PickerWidget : public QDateTimeEdit {
public:
    PickerWidget(QWidget* parent, bool timeOnly);
    const bool timeOnly;

    // Takes a whole time being typed, if any; true when the picker's time is settled.
    bool CommitTyping();
    // The time a typed text names in `locale` (hours, minutes, seconds, AM/PM), or an invalid
    // time when it names none.
    static QTime ReadTypedTime(const QString& text, const QLocale& locale);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Switches a 12-hour time to AM or PM when `letter` names one; false when it names none.
    bool SwitchAmPm(const QString& letter);
    void StartTyping(const QString& first);
    void StopTyping(const QTime& time);

    QLineEdit* m_typed = nullptr;  // the whole time being typed, while it is shown
};

}  // namespace handheld

#include "platform/framework/qt/ControlWidgets.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <QLocale>
#include <limits>

#include "platform/framework/qt/DcImpl.h"
#include "platform/framework/qt/WindowImpl.h"
#include "platform/ole/DateText.h"
#include "platform/ole/DateTime.h"

namespace handheld {

void GivenText::Remember(std::u16string given, QString shown) {
    given_ = std::move(given);
    shown_ = std::move(shown);
}

const std::u16string* GivenText::Unchanged(const QString& shownNow) const {
    return given_ && shownNow == shown_ ? &*given_ : nullptr;
}

void ShowReadOnly(QWidget* edit, bool readOnly) {
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, ToQColor(GetSysColor(readOnly ? COLOR_BTNFACE : COLOR_WINDOW)));
    edit->setPalette(palette);
}

LineEditWidget::LineEditWidget(QWidget* parent) : QLineEdit(parent) {
    // Qt's default would cut a text at 32767 units; the device's edits have no such limit.
    setMaxLength(std::numeric_limits<int>::max());
}

TextEditWidget::TextEditWidget(QWidget* parent) : QPlainTextEdit(parent) {}

QString TextEditWidget::Shown(const std::u16string& stored) {
    QString shown;
    shown.reserve(qsizetype(stored.size()));
    const std::size_t n = stored.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = stored[i];
        if (c == u'\r') {
            // CR LF and CR CR LF are one break each.
            if (i + 1 < n && stored[i + 1] == u'\n')
                ++i;
            else if (i + 2 < n && stored[i + 1] == u'\r' && stored[i + 2] == u'\n')
                i += 2;
            shown += QLatin1Char('\n');
        } else if (c == u'\n' || c == u'\u2028' || c == u'\u2029') {
            shown += QLatin1Char('\n');
        } else {
            shown += QChar(c);
        }
    }
    return shown;
}

std::u16string TextEditWidget::Stored(const QString& shown) {
    std::u16string stored;
    stored.reserve(std::size_t(shown.size()));
    for (QChar c : shown) {
        if (c == QLatin1Char('\n') || c == QChar(0x2029) || c == QChar(0x2028))
            stored += u"\r\n";
        else
            stored += char16_t(c.unicode());
    }
    return stored;
}

ReportListWidget::ReportListWidget(QWidget* parent) : QTreeView(parent), m_rows(new ReportListModel(this)) {
    // The list paints its whole rectangle: at scales where its frame is thinner than a
    // screen pixel nothing beneath it shows through at the edges.
    setAutoFillBackground(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setSortingEnabled(false);
    setModel(m_rows);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    header()->setVisible(false);
}

void ReportListWidget::SelectRow(int row, bool alone) {
    const QModelIndex index = m_rows->index(row, 0);
    if (alone)
        selectionModel()->clearSelection();
    selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

int ReportListWidget::NextSelectedRow(int row) const {
    // The selection is a few ranges; a report may have many thousands of rows.
    int next = -1;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        const int first = std::max(range.top(), row + 1);
        if (first <= range.bottom() && (next < 0 || first < next))
            next = first;
    }
    return next;
}

namespace {

// The locale the stored date-time text follows; a name Qt does not know writes as en_US.
QLocale PickerLocale() {
    QLocale locale(QString::fromStdString(UserLocaleName()));
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

}  // namespace

PickerWidget::PickerWidget(QWidget* parent, bool timeOnly) : QDateTimeEdit(parent), timeOnly(timeOnly) {
    setLocale(PickerLocale());
    setDisplayFormat(ToQString(timeOnly ? datetext::TimePattern() : datetext::DatePattern()));
    setCalendarPopup(!timeOnly);
    setTimeSpec(Qt::LocalTime);
}

QTime PickerWidget::ReadTypedTime(const QString& text, const QLocale& locale) {
    // Runs of digits (in any script) are the numbers; letters say AM or PM; anything else
    // separates. "930" and "0930" are an hour and minutes, "093000" with seconds.
    std::vector<int> numbers;
    std::vector<int> widths;
    QString letters;
    bool inNumber = false;
    for (const QChar c : text) {
        const int digit = c.digitValue();
        if (digit >= 0) {
            if (!inNumber) {
                numbers.push_back(0);
                widths.push_back(0);
            }
            inNumber = true;
            if (++widths.back() > 6)
                return {};
            numbers.back() = numbers.back() * 10 + digit;
            continue;
        }
        inNumber = false;
        if (c.isLetter())
            letters += c;
        else if (!letters.isEmpty() && !letters.endsWith(QLatin1Char(' ')))
            letters += QLatin1Char(' ');
    }
    if (numbers.size() == 1 && widths[0] >= 3) {
        const int n = numbers[0];
        numbers =
            widths[0] <= 4 ? std::vector<int>{n / 100, n % 100} : std::vector<int>{n / 10000, n / 100 % 100, n % 100};
    }
    if (numbers.empty() || numbers.size() > 3)
        return {};
    numbers.resize(3, 0);
    int hour = numbers[0];

    const QString said = letters.simplified();
    if (!said.isEmpty()) {
        const QString am = locale.amText(), pm = locale.pmText();
        auto names = [&](const QString& full, const char* english) {
            // The locale's text or its start ("vorm", "nachm."), or the English one or its letter.
            const QString bare = QString(full).remove(QLatin1Char('.')).simplified();
            const QString typed = QString(said).remove(QLatin1Char('.')).simplified();
            return (!bare.isEmpty() && bare.startsWith(typed, Qt::CaseInsensitive))
                   || QString::fromLatin1(english).startsWith(typed, Qt::CaseInsensitive);
        };
        const bool isAm = names(am, "AM"), isPm = names(pm, "PM");
        if (isAm == isPm || hour < 1 || hour > 12)
            return {};  // letters that say neither (or both), or "15:00 PM"
        hour = isPm ? hour % 12 + 12 : hour % 12;
    }
    const QTime time(hour, numbers[1], numbers[2]);
    return time.isValid() ? time : QTime();
}

bool PickerWidget::CommitTyping() {
    if (!m_typed || m_typed->isHidden())
        return true;
    const QTime typed = ReadTypedTime(m_typed->text(), locale());
    StopTyping(typed.isValid() ? typed : time());
    return typed.isValid();
}

void PickerWidget::StartTyping(const QString& first) {
    // The field's own editor accepts only text that fits the format as it goes, so a whole
    // time is typed into a plain edit laid over it until it is taken.
    if (!m_typed) {
        m_typed = new QLineEdit(this);
        m_typed->setFocusPolicy(Qt::NoFocus);
        m_typed->setFrame(false);
        m_typed->setAccessibleName(accessibleName());
    }
    m_typed->setFont(lineEdit()->font());
    m_typed->setPalette(lineEdit()->palette());
    m_typed->setGeometry(lineEdit()->geometry());
    m_typed->setText(first);
    m_typed->show();
    m_typed->raise();
}

void PickerWidget::StopTyping(const QTime& typed) {
    m_typed->hide();
    setTime(typed);
}

bool PickerWidget::SwitchAmPm(const QString& letter) {
    if (!timeOnly
        || !(currentSectionIndex() >= 0 && displayFormat().contains(QLatin1String("ap"), Qt::CaseInsensitive)))
        return false;
    const QString am = locale().amText(), pm = locale().pmText();
    const bool sameStart = !am.isEmpty() && !pm.isEmpty() && am.front().toLower() == pm.front().toLower();
    bool toPm;
    if (letter.compare(QLatin1String("a"), Qt::CaseInsensitive) == 0)
        toPm = false;
    else if (letter.compare(QLatin1String("p"), Qt::CaseInsensitive) == 0)
        toPm = true;
    else if (!sameStart && !am.isEmpty() && am.startsWith(letter, Qt::CaseInsensitive))
        toPm = false;
    else if (!sameStart && !pm.isEmpty() && pm.startsWith(letter, Qt::CaseInsensitive))
        toPm = true;
    else
        return false;
    const QTime now = time();
    if ((now.hour() >= 12) != toPm)
        setTime(now.addSecs(toPm ? 12 * 3600 : -12 * 3600));
    return true;
}

void PickerWidget::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const bool printable = plain && !text.isEmpty() && text.front().isPrint();
    const int key = event->key();
    if (m_typed && !m_typed->isHidden()) {
        if (key == Qt::Key_Escape) {
            StopTyping(time());
            return;  // the dialog stays: Esc only ends the typing
        }
        if (key == Qt::Key_Backspace) {
            m_typed->backspace();
            return;
        }
        if (printable) {
            m_typed->insert(text);
            return;
        }
        CommitTyping();  // Enter, Tab, arrows: the typed time is taken, then the key does its work
        QDateTimeEdit::keyPressEvent(event);
        return;
    }
    const bool allSelected = lineEdit()->hasSelectedText() && lineEdit()->selectedText() == lineEdit()->text();
    if (timeOnly && printable && allSelected && text.front().digitValue() >= 0) {
        StartTyping(text);  // the whole time is selected: what is typed replaces it as text
        return;
    }
    if (timeOnly && printable && text.front().isLetter() && SwitchAmPm(text))
        return;
    QDateTimeEdit::keyPressEvent(event);
}

void PickerWidget::focusOutEvent(QFocusEvent* event) {
    CommitTyping();
    QDateTimeEdit::focusOutEvent(event);
}

}  // namespace handheld

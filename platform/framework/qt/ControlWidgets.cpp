#include "platform/framework/qt/ControlWidgets.h"

#include <QHeaderView>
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

}  // namespace handheld

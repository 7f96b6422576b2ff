#include "platform/framework/qt/ControlWidgets.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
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

ReportListWidget::ReportListWidget(QWidget* parent) : QTreeWidget(parent) {
    // The list paints its whole rectangle: at scales where its frame is thinner than a
    // screen pixel nothing beneath it shows through at the edges.
    setAutoFillBackground(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setSortingEnabled(false);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    setColumnCount(1);
    setHeaderLabels({QString()});
    header()->setVisible(false);
}

int ReportListWidget::FittingColumnWidth(int column, bool withHeading) const {
    const int rows = topLevelItemCount();
    int width = 0;
    if (rows > 0) {
        // Shaping every text is dear on a long report, so each text is first estimated from
        // its characters' own advances, and only those that may be the widest are measured.
        const QFontMetrics metrics(font());
        std::vector<int> advances(0x800, -1);
        auto estimate = [&](const QString& text) {
            int sum = 0;
            for (QChar c : text) {
                const ushort code = c.unicode();
                if (code < advances.size()) {
                    if (advances[code] < 0)
                        advances[code] = metrics.horizontalAdvance(c);
                    sum += advances[code];
                } else {
                    sum += metrics.horizontalAdvance(c);
                }
            }
            return sum;
        };
        std::vector<int> estimates(std::size_t(rows), 0);
        int widestEstimate = 0;
        for (int i = 0; i < rows; ++i) {
            estimates[std::size_t(i)] = estimate(topLevelItem(i)->text(column));
            widestEstimate = std::max(widestEstimate, estimates[std::size_t(i)]);
        }
        // Kerning and shaping move a text's width by a little against the sum of its
        // characters: the texts estimated widest are measured whole, and the estimate keeps
        // a small allowance for any other text that shaping might widen.
        constexpr std::size_t kMeasured = 64;
        std::vector<int> order(static_cast<std::size_t>(rows));
        for (int i = 0; i < rows; ++i)
            order[std::size_t(i)] = i;
        const std::size_t measured = std::min(order.size(), kMeasured);
        std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(measured), order.end(),
                          [&](int a, int b) { return estimates[std::size_t(a)] > estimates[std::size_t(b)]; });
        int widest = 0, widestRow = order.front();
        for (std::size_t k = 0; k < measured; ++k) {
            const int advance = metrics.horizontalAdvance(topLevelItem(order[k])->text(column));
            if (advance > widest) {
                widest = advance;
                widestRow = order[k];
            }
        }
        if (rows > int(kMeasured))
            widest = std::max(widest, widestEstimate + std::max(2, widestEstimate / 50));
        // The cell's own margins, as the list's delegate draws them around that text.
        const QModelIndex index = indexFromItem(topLevelItem(widestRow), column);
        width = std::max(widest, sizeHintForIndex(index).width());
        width = std::max(width, widest + 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1));
    }
    if (withHeading)
        width = std::max(width, header()->sectionSizeHint(column));
    return width;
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

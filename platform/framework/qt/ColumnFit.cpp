// The width a report list's column needs for its texts, estimated from character advances
// and measured whole only for the texts that may be the widest.
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <algorithm>
#include <vector>

#include "platform/framework/qt/ControlWidgets.h"
#include "platform/framework/qt/Controls.h"
#include "platform/framework/qt/WindowImpl.h"

namespace handheld {

namespace {

QString ToQ(std::u16string_view text) { return QString::fromUtf16(text.data(), qsizetype(text.size())); }

}  // namespace

struct ColumnFit::Impl {
    // How many of the texts estimated widest are measured whole.
    static constexpr std::size_t kMeasured = 64;

    struct Candidate {
        int estimate = 0;
        std::u16string text;
    };

    Impl(ReportListWidget* list, int column) : list(list), column(column), metrics(list->font()) {
        for (char16_t c = 0; c < kAscii; ++c)
            advances[c] = metrics.horizontalAdvance(QChar(c));
    }

    int Advance(char16_t c) {
        if (c >= advances.size())
            return metrics.horizontalAdvance(QChar(c));
        int& advance = advances[c];
        if (advance < 0)
            advance = metrics.horizontalAdvance(QChar(c));
        return advance;
    }

    // Reports are mostly digits and Latin letters: their advances are looked up at the start,
    // so they are summed without asking whether they are known.
    int Estimate(std::u16string_view text) {
        int sum = 0;
        for (char16_t c : text)
            sum += c < kAscii ? advances[c] : Advance(c);
        return sum;
    }

    // Keeps the text among the candidates when it may be one of the widest; the texts are
    // made only then.
    template <class MakeText> void Consider(int estimate, std::size_t rows, MakeText makeText) {
        considered += rows;
        widestEstimate = std::max(widestEstimate, estimate);
        auto smallerFirst = [](const Candidate& a, const Candidate& b) { return a.estimate > b.estimate; };
        if (candidates.size() < kMeasured) {
            candidates.push_back({estimate, makeText()});
            std::push_heap(candidates.begin(), candidates.end(), smallerFirst);
        } else if (estimate > candidates.front().estimate) {
            std::pop_heap(candidates.begin(), candidates.end(), smallerFirst);
            candidates.back() = {estimate, makeText()};
            std::push_heap(candidates.begin(), candidates.end(), smallerFirst);
        }
    }

    int Width(bool withHeading) const {
        int width = 0;
        if (!candidates.empty()) {
            int widest = -1;
            const std::u16string* widestText = nullptr;
            for (const Candidate& candidate : candidates) {
                const int advance = metrics.horizontalAdvance(ToQ(candidate.text));
                if (advance > widest) {
                    widest = advance;
                    widestText = &candidate.text;
                }
            }
            if (considered > candidates.size() || standsForOthers)
                widest = std::max(widest, widestEstimate + std::max(2, widestEstimate / 50));
            // The cell's own margins, as the list's items draw them around that text.
            QStyleOptionViewItem option;
            option.initFrom(list);
            option.font = list->font();
            option.fontMetrics = metrics;
            option.features |= QStyleOptionViewItem::HasDisplay;
            option.text = ToQ(*widestText);
            const int textMargin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
            width = std::max(list->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), list).width(),
                             widest + 2 * textMargin);
        }
        if (withHeading)
            width = std::max(width, list->header()->sectionSizeHint(column));
        return width;
    }

    ReportListWidget* list;
    int column;
    QFontMetrics metrics;
    static constexpr char16_t kAscii = 0x80;
    // Advances of the ASCII characters, and of the others met so far (-1: not looked up yet);
    // beyond these, each is asked every time.
    std::vector<int> advances = std::vector<int>(0x800, -1);
    std::vector<Candidate> candidates;  // a heap, the smallest estimate first
    std::size_t considered = 0;
    bool standsForOthers = false;  // a text was added for others that were not
    int widestEstimate = 0;
};

ColumnFit::ColumnFit(const CListCtrl& list, int column) {
    auto* tree = list.m_hWnd ? dynamic_cast<ReportListWidget*>(list.m_hWnd->widget) : nullptr;
    if (tree)
        m_impl = std::make_unique<Impl>(tree, column);
}

ColumnFit::~ColumnFit() = default;

void ColumnFit::Add(std::u16string_view text) {
    if (m_impl)
        m_impl->Consider(m_impl->Estimate(text), 1, [&] { return std::u16string(text); });
}

void ColumnFit::Add(std::initializer_list<std::u16string_view> pieces) {
    if (!m_impl)
        return;
    int estimate = 0;
    for (std::u16string_view piece : pieces)
        estimate += m_impl->Estimate(piece);
    m_impl->Consider(estimate, 1, [&] {
        std::u16string text;
        for (std::u16string_view piece : pieces)
            text += piece;
        return text;
    });
}

void ColumnFit::AddWidest(std::u16string_view text, std::size_t rows) {
    if (!m_impl || rows == 0)
        return;
    m_impl->standsForOthers = true;
    m_impl->Consider(m_impl->Estimate(text), rows, [&] { return std::u16string(text); });
}

int ColumnFit::Estimate(std::u16string_view text) { return m_impl ? m_impl->Estimate(text) : 0; }

int ColumnFit::Width(bool withHeading) { return m_impl ? m_impl->Width(withHeading) : 0; }

}  // namespace handheld

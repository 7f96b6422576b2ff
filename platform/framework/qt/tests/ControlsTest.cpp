// Combo boxes, list boxes and report lists: sorted order, finding, item data, columns, sorting
// through a comparison, and the notifications their owner gets.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "platform/core/Text.h"
#include "platform/framework/qt/Controls.h"
#include "platform/framework/qt/Dialog.h"
#include "platform/framework/qt/Interaction.h"
#include "platform/framework/qt/WindowImpl.h"
#include "TestTemplates.h"

using namespace handheld;
using namespace fwtest;
namespace hht = handheld::testing;

namespace {

// A dialog whose body is given by the test; records the notifications of its controls.
class ListsDlg : public CDialog {
public:
    // Only these four notifications reach the dialog: selection changes of the sorted combo and
    // the list box, and column clicks and cell requests of the report.
    explicit ListsDlg(std::function<void(ListsDlg&)> body) : CDialog(kListsDialog), body_(std::move(body)) {
        MapControl(CBN_SELCHANGE, kSortedCombo, &ListsDlg::OnComboChange);
        MapControl(LBN_SELCHANGE, kSortedList, &ListsDlg::OnListChange);
        MapNotify(LVN_COLUMNCLICK, kReport, &ListsDlg::OnColumnClick);
        MapNotify(LVN_GETDISPINFO, kReport, &ListsDlg::OnGetDispInfo);
    }
    CComboBox sorted, unsorted, dropDown;
    CListBox list;
    CListCtrl report;
    std::vector<std::string> events;
    // The texts of the report's rows when the dialog keeps them (SetItemCountEx), and how
    // many cells the list asked for.
    std::function<std::u16string(int row, int column)> ownerText;
    // Counted on every cell request, whether or not ownerText is set.
    int cellsAsked = 0;

    // The body runs after CDialog::OnInitDialog, then EndDialog(IDOK) makes DoModal return without
    // any user input.
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        body_(*this);
        EndDialog(IDOK);
        return TRUE;
    }

protected:
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Control(dx, kSortedCombo, sorted);
        DDX_Control(dx, kUnsortedCombo, unsorted);
        DDX_Control(dx, kDropDown, dropDown);
        DDX_Control(dx, kSortedList, list);
        DDX_Control(dx, kReport, report);
    }
    // Records the selection as it stands when the notification arrives, that is after the change.
    void OnComboChange() { events.push_back("combo " + std::to_string(sorted.GetCurSel())); }
    void OnListChange() { events.push_back("list " + std::to_string(list.GetCurSel())); }
    void OnColumnClick(NMHDR* header, LRESULT* result) {
        // The notification header starts an NMLISTVIEW, so the cast reaches iSubItem, the clicked
        // column.
        auto* info = reinterpret_cast<NMLISTVIEW*>(header);
        events.push_back("column " + std::to_string(info->iSubItem));
    }
    // Without ownerText the cell text is left as the request brought it.
    void OnGetDispInfo(NMHDR* header, LRESULT*) {
        auto* info = reinterpret_cast<NMLVDISPINFO*>(header);
        ++cellsAsked;
        if (ownerText)
            info->item.text = ownerText(info->item.iItem, info->item.iSubItem);
    }

private:
    std::function<void(ListsDlg&)> body_;
};

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override { StartTestPlatform(); }

    // An ASSERT failing inside the body returns only from the lambda; the check here then still
    // requires DoModal to end with IDOK.
    void Run(std::function<void(ListsDlg&)> body) {
        ListsDlg dialog(std::move(body));
        ASSERT_EQ(dialog.DoModal(), IDOK);
    }
};

// Reads the combo's texts in the order it shows them, which for a sorted combo is sorted order.
std::vector<std::u16string> Entries(CComboBox& combo) {
    std::vector<std::u16string> entries;
    for (int i = 0; i < combo.GetCount(); ++i)
        entries.push_back(combo.GetLBText(i));
    return entries;
}

// Mixed case and an insertion order unlike the sorted one; each entry's index here serves as its
// item data.
const std::vector<const char16_t*> kTypes = {u"oral", u"basal (rectally)", u"in the ear", u"Armpit (axillary)",
                                             u"on the brow (strip)"};

TEST_F(ControlsTest, SortedComboKeepsAlphabeticalOrderIgnoringCaseAndKeepsItemData) {
    Run([](ListsDlg& d) {
        for (std::size_t i = 0; i < kTypes.size(); ++i)
            d.sorted.SetItemData(d.sorted.AddString(kTypes[i]), i);
        EXPECT_EQ(Entries(d.sorted), (std::vector<std::u16string>{u"Armpit (axillary)", u"basal (rectally)",
                                                                  u"in the ear", u"on the brow (strip)", u"oral"}));
        // Item data travels with its text: "Armpit (axillary)", added fourth with data 3, sorts to
        // 0, and "oral", added first with data 0, sorts to 4.
        EXPECT_EQ(d.sorted.GetItemData(0), 3u);
        EXPECT_EQ(d.sorted.GetItemData(4), 0u);
        // Equal texts stay in the order they came.
        int second = d.sorted.AddString(u"ORAL");
        // "ORAL" equals "oral" ignoring case and lands after it, at the end.
        EXPECT_EQ(second, 5);
    });
}

TEST_F(ControlsTest, UnsortedComboKeepsInsertionOrder) {
    Run([](ListsDlg& d) {
        for (const char16_t* type : kTypes)
            d.unsorted.AddString(type);
        EXPECT_EQ(d.unsorted.GetLBText(0), u"oral");
        EXPECT_EQ(d.unsorted.GetLBText(3), u"Armpit (axillary)");
        // With five entries, index 9 is rejected with CB_ERR; DeleteString answers the count left,
        // 4.
        EXPECT_EQ(d.unsorted.GetCurSel(), CB_ERR);
        EXPECT_EQ(d.unsorted.SetCurSel(9), CB_ERR);
        EXPECT_EQ(d.unsorted.DeleteString(0), 4);
        d.unsorted.ResetContent();
        EXPECT_EQ(d.unsorted.GetCount(), 0);
    });
}

// startAfter is the index the search begins after, -1 meaning the start; exact picks
// FindStringExact over the prefix search.
struct FindCase {
    int startAfter;
    const char16_t* text;
    bool exact;
    int expected;
};

TEST_F(ControlsTest, FindsByPrefixAndExactlyIgnoringCaseFromAStartWrappingAround) {
    // Sorted: Armpit, basal, in the ear, on the brow, oral.
    const FindCase cases[] = {
        {-1, u"O", false, 3}, {3, u"o", false, 4}, {4, u"a", false, 0}, {-1, u"", false, 0},
        {-1, u"ORAL", true, 4}, {-1, u"or", true, CB_ERR}, {-1, u"x", false, CB_ERR}, {0, u"armpit", false, 0},
    };
    Run([&](ListsDlg& d) {
        for (const char16_t* type : kTypes)
            d.sorted.AddString(type);
        // Traced: after index 3 the next prefix "o" is 4 ("oral"); after 4, "a" wraps round to 0;
        // after 0, "armpit" wraps all the way back to 0 itself; the empty prefix matches the first
        // entry; exact "or" matches nothing.
        for (const FindCase& c : cases) {
            int found = c.exact ? d.sorted.FindStringExact(c.startAfter, c.text) : d.sorted.FindString(c.startAfter, c.text);
            EXPECT_EQ(found, c.expected) << "start " << c.startAfter << " exact " << c.exact;
        }
        // SelectString both finds and selects, so GetCurSel below reports what "in" chose.
        EXPECT_EQ(d.sorted.SelectString(-1, u"in"), 2);
        EXPECT_EQ(d.sorted.SelectString(-1, u"zz"), CB_ERR);
        EXPECT_EQ(d.sorted.GetCurSel(), 2) << "a failed search leaves the selection";
    });
}

TEST_F(ControlsTest, SortedListBoxLeadsBackToTableRowsThroughItemData) {
    Run([](ListsDlg& d) {
        const char16_t* measures[] = {u"tablets", u"drops", u"ml", u"Capsules"};
        // Item data keeps each text's index in measures, so after sorting (Capsules, drops, ml,
        // tablets, ignoring case) each row still leads back to its source.
        for (std::size_t i = 0; i < std::size(measures); ++i)
            d.list.SetItemData(d.list.AddString(measures[i]), i);
        std::u16string text;
        d.list.GetText(0, text);
        EXPECT_EQ(text, u"Capsules");
        for (int i = 0; i < d.list.GetCount(); ++i) {
            d.list.GetText(i, text);
            EXPECT_EQ(text, measures[d.list.GetItemData(i)]);
        }
        EXPECT_EQ(d.list.GetCurSel(), LB_ERR);
        // Exact search ignores case: "ML" finds "ml" at 2.
        EXPECT_EQ(d.list.FindStringExact(-1, u"ML"), 2);
    });
}

// SetCurSel from the program raises nothing, while ui::Select, ui::SelectText and a header click
// act as the user does and notify; ui::Select picks "b" at 1 and "Y" finds "y" at 1.
TEST_F(ControlsTest, UserChoicesNotifyTheOwnerButProgramChangesDoNot) {
    ListsDlg* seen = nullptr;
    std::vector<std::string> events;
    ListsDlg dialog([&](ListsDlg& d) {
        seen = &d;
        d.sorted.AddString(u"b");
        d.sorted.AddString(u"a");
        d.list.AddString(u"x");
        d.list.AddString(u"y");
        d.sorted.SetCurSel(0);
        d.list.SetCurSel(0);
        EXPECT_TRUE(d.events.empty());
        ui::Select(kSortedCombo, 1);
        ui::SelectText(kSortedList, u"Y");
        // The widget behind the report is a QTreeView; its header's sectionClicked is emitted
        // directly to stand for a click on the second column, which must exist first.
        auto* tree = qobject_cast<QTreeView*>(d.report.m_hWnd->widget);
        d.report.InsertColumn(0, u"Date/Time", LVCFMT_LEFT, 100);
        d.report.InsertColumn(1, u"Name", LVCFMT_LEFT, 150);
        emit tree->header()->sectionClicked(1);
        events = d.events;
    });
    dialog.DoModal();
    EXPECT_EQ(events, (std::vector<std::string>{"combo 1", "list 1", "column 1"}));
}

// The comparisons receive item data and the sort parameter, like the home view's reports.
struct SortState {
    int direction = 1;
    const std::vector<int>* keys = nullptr;
};

// Example: data 1 and 2 give keys 10 and 20, so the answer is -1 ascending and +1 descending;
// equal keys answer 0.
int CompareByKey(LPARAM a, LPARAM b, LPARAM parameter) {
    auto* state = reinterpret_cast<SortState*>(parameter);
    int ka = (*state->keys)[std::size_t(a)], kb = (*state->keys)[std::size_t(b)];
    return ka < kb ? -state->direction : ka > kb ? state->direction : 0;
}
// Comparisons that give the same answer for every pair, whichever way round.
int AlwaysPlusOne(LPARAM, LPARAM, LPARAM) { return 1; }
int AlwaysMinusOne(LPARAM, LPARAM, LPARAM) { return -1; }

std::vector<std::u16string> Column(CListCtrl& report, int column) {
    std::vector<std::u16string> texts;
    for (int i = 0; i < report.GetItemCount(); ++i)
        texts.push_back(report.GetItemText(i, column));
    return texts;
}

TEST_F(ControlsTest, ReportListSortsThroughItemDataStablyAndSafely) {
    Run([](ListsDlg& d) {
        const std::vector<int> keys = {30, 10, 20, 10, 5};
        d.report.InsertColumn(0, u"Key");
        d.report.InsertColumn(1, u"Row");
        for (std::size_t row = 0; row < keys.size(); ++row) {
            // Column 0 shows key/5 as a digit (30 gives '6'), column 1 the letter of the row (row
            // 0 gives 'a'), and item data is the row.
            int item = d.report.InsertItem(d.report.GetItemCount(), std::u16string(1, char16_t(u'0' + keys[row] / 5)));
            d.report.SetItemText(item, 1, std::u16string(1, char16_t(u'a' + row)));
            d.report.SetItemData(item, row);
        }
        SortState state{1, &keys};
        // Ascending keys 5, 10, 10, 20, 30 give rows e, b, d, c, a; b stays before d.
        d.report.SortItems(&CompareByKey, reinterpret_cast<LPARAM>(&state));
        EXPECT_EQ(Column(d.report, 1), (std::vector<std::u16string>{u"e", u"b", u"d", u"c", u"a"}))
            << "ascending; equal keys keep their order";
        state.direction = -1;
        // Descending gives a, c, b, d, e: the two rows keyed 10 again keep their current order.
        d.report.SortItems(&CompareByKey, reinterpret_cast<LPARAM>(&state));
        EXPECT_EQ(Column(d.report, 1), (std::vector<std::u16string>{u"a", u"c", u"b", u"d", u"e"}));
        // Row 0 now holds "a", whose item data is 0.
        EXPECT_EQ(d.report.GetItemData(0), 0u);

        d.report.SortItems(&AlwaysPlusOne, 0);
        EXPECT_EQ(Column(d.report, 1), (std::vector<std::u16string>{u"a", u"c", u"b", u"d", u"e"}))
            << "a comparison answering +1 for every pair leaves the order";
        // For an always -1 comparison the order is not checked, only that the same five rows
        // remain.
        d.report.SortItems(&AlwaysMinusOne, 0);
        auto rows = Column(d.report, 1);
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, (std::vector<std::u16string>{u"a", u"b", u"c", u"d", u"e"})) << "no row lost or doubled";
    });
}

TEST_F(ControlsTest, ReportColumnsCanBeInsertedAndDeletedUntilNoneIsLeft) {
    Run([](ListsDlg& d) {
        EXPECT_EQ(d.report.InsertColumn(0, u"B"), 0);
        // Inserting at 0 again puts A before B; the new column gets index 0.
        EXPECT_EQ(d.report.InsertColumn(0, u"A"), 0);
        int item = d.report.InsertItem(0, u"a1");
        d.report.SetItemText(item, 1, u"b1");
        // A column inserted in the middle shifts the cells right: the item's "b1" moves to column
        // 2 and the new column is empty.
        EXPECT_EQ(d.report.InsertColumn(1, u"Middle"), 1);
        EXPECT_EQ(d.report.GetItemText(0, 0), u"a1");
        EXPECT_EQ(d.report.GetItemText(0, 1), u"");
        EXPECT_EQ(d.report.GetItemText(0, 2), u"b1");
        auto state = ui::DescribeControl(d.report.m_hWnd);
        EXPECT_EQ(state.columns, (std::vector<std::u16string>{u"A", u"Middle", u"B"}));

        d.report.DeleteAllItems();
        int deleted = 0;
        // DeleteColumn answers false once no column is left, ending the loop after three.
        while (d.report.DeleteColumn(0))
            ++deleted;
        EXPECT_EQ(deleted, 3);
        EXPECT_EQ(d.report.GetColumnCount(), 0);
        // A report emptied of columns takes a new one at index 0.
        EXPECT_EQ(d.report.InsertColumn(0, u"Date/Time", LVCFMT_LEFT, 100), 0);
        EXPECT_EQ(d.report.GetColumnCount(), 1);
    });
}

TEST_F(ControlsTest, ReportSelectionIsFoundByNextSelectedItem) {
    Run([](ListsDlg& d) {
        d.report.InsertColumn(0, u"A");
        for (int i = 0; i < 3; ++i)
            d.report.InsertItem(i, u"row");
        // -1 searches from the first row; no row is selected yet.
        EXPECT_EQ(d.report.GetNextItem(-1, LVNI_SELECTED), -1);
        ui::Select(kReport, 2);
        EXPECT_EQ(d.report.GetNextItem(-1, LVNI_SELECTED), 2);
        // Selecting row 0 drops row 2, as the list holds one selection, so searching after 0 finds
        // nothing.
        d.report.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        EXPECT_EQ(d.report.GetNextItem(-1, LVNI_SELECTED), 0) << "single selection";
        EXPECT_EQ(d.report.GetNextItem(0, LVNI_SELECTED), -1);
    });
}

TEST_F(ControlsTest, DropDownComboTakesTextThatMatchesNoEntry) {
    std::u16string readBack;
    ListsDlg dialog([&](ListsDlg& d) {
        d.dropDown.AddString(u"tablets");
        // A CDataExchange made with FALSE loads the value into the control, one made with TRUE
        // saves the control back; "spoons" matches no entry, yet the drop-down keeps it.
        CDataExchange load(&d, FALSE);
        std::u16string value = u"spoons";
        DDX_CBString(&load, kDropDown, value);
        EXPECT_EQ(d.dropDown.GetWindowText(), u"spoons");
        CDataExchange save(&d, TRUE);
        DDX_CBString(&save, kDropDown, readBack);
    });
    dialog.DoModal();
    EXPECT_EQ(readBack, u"spoons");
}

}  // namespace

namespace {

// Sets LC_ALL while alive and puts it back afterwards.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* name) {
        // had_ tells an unset LC_ALL from one set to an empty text, so the destructor restores the
        // right state.
        const char* previous = std::getenv("LC_ALL");
        if (previous)
            saved_ = previous;
        had_ = previous != nullptr;
        setenv("LC_ALL", name, 1);
    }
    ~ScopedLocale() {
        if (had_)
            setenv("LC_ALL", saved_.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

private:
    std::string saved_;
    bool had_ = false;
};

}  // namespace

TEST_F(ControlsTest, SortedListsFollowThePersonsAlphabet) {
    struct AlphabetCase {
        const char* locale;
        std::vector<std::u16string> sorted;
    };
    const std::vector<const char16_t*> added = {u"Tropfen", u"\u00D6l", u"oral", u"\u00DCber der Stirn",
                                                u"Ampullen", u"\u00E4u\u00DFerlich", u"Zink"};
    // German sorts Ä, Ö and Ü with A, O and U, so "Öl" comes before "oral"; Swedish puts Ä and Ö
    // after Z and Ü with Y, between "Tropfen" and "Zink".
    const AlphabetCase cases[] = {
        {"de_DE.UTF-8", {u"Ampullen", u"\u00E4u\u00DFerlich", u"\u00D6l", u"oral", u"Tropfen",
                         u"\u00DCber der Stirn", u"Zink"}},
        {"sv_SE.UTF-8", {u"Ampullen", u"oral", u"Tropfen", u"\u00DCber der Stirn", u"Zink",
                         u"\u00E4u\u00DFerlich", u"\u00D6l"}},
    };
    for (const AlphabetCase& c : cases) {
        SCOPED_TRACE(c.locale);
        // Run makes a fresh dialog under each locale; the previous LC_ALL comes back when locale
        // goes out of scope at the end of each pass.
        ScopedLocale locale(c.locale);
        Run([&](ListsDlg& d) {
            for (const char16_t* text : added) {
                d.sorted.AddString(text);
                d.list.AddString(text);
            }
            EXPECT_EQ(Entries(d.sorted), c.sorted);
            std::vector<std::u16string> listed;
            for (int i = 0; i < d.list.GetCount(); ++i) {
                std::u16string text;
                d.list.GetText(i, text);
                listed.push_back(text);
            }
            EXPECT_EQ(listed, c.sorted);
            // The entry a new record opens with is the first in that order.
            EXPECT_EQ(d.sorted.GetLBText(0), c.sorted.front());
        });
    }
}

TEST_F(ControlsTest, AColumnWidensToShowItsLongestTextAndItsHeading) {
    Run([](ListsDlg& d) {
        d.report.InsertColumn(0, u"Date/Time", LVCFMT_LEFT, 100);
        d.report.InsertColumn(1, u"A rather long heading for a narrow column", LVCFMT_LEFT, 40);
        const char16_t* moments[] = {u"3/2/2026 9:30:00 AM", u"2/20/2026 2:00:00 PM", u"4/1/2026 1:00:00 AM"};
        for (const char16_t* moment : moments) {
            const int item = d.report.InsertItem(d.report.GetItemCount(), moment);
            d.report.SetItemText(item, 1, u"x");
        }
        auto* tree = qobject_cast<QTreeView*>(d.report.m_hWnd->widget);
        ASSERT_NE(tree, nullptr);
        // Compares the width the item delegate asks for a cell with the column's current width.
        auto fits = [&](int row, int column) {
            QStyleOptionViewItem option;
            option.initFrom(tree);
            option.font = tree->font();
            option.fontMetrics = QFontMetrics(tree->font());
            const QModelIndex index = tree->model()->index(row, column);
            return tree->itemDelegate()->sizeHint(option, index).width() <= d.report.GetColumnWidth(column);
        };
        EXPECT_EQ(d.report.GetColumnWidth(0), 100);
        EXPECT_FALSE(fits(1, 0)) << "100 pixels cut the afternoon's time";

        // USEHEADER fits the widest cell and the heading, so every row fits and the column grows
        // past 100.
        EXPECT_TRUE(d.report.SetColumnWidth(0, LVSCW_AUTOSIZE_USEHEADER));
        for (int row = 0; row < 3; ++row)
            EXPECT_TRUE(fits(row, 0)) << "row " << row;
        EXPECT_GT(d.report.GetColumnWidth(0), 100);

        // Plain AUTOSIZE fits only the cells, shrinking the 40-pixel column round its "x".
        EXPECT_TRUE(d.report.SetColumnWidth(1, LVSCW_AUTOSIZE));
        EXPECT_LT(d.report.GetColumnWidth(1), 40) << "a one-letter column, its heading left out";
        EXPECT_TRUE(d.report.SetColumnWidth(1, LVSCW_AUTOSIZE_USEHEADER));
        EXPECT_GE(d.report.GetColumnWidth(1), tree->header()->sectionSizeHint(1));

        EXPECT_TRUE(d.report.SetColumnWidth(1, 55));
        EXPECT_EQ(d.report.GetColumnWidth(1), 55);
        // Column 2 does not exist: setting fails and its width reads 0.
        EXPECT_FALSE(d.report.SetColumnWidth(2, 10)) << "no such column";
        EXPECT_EQ(d.report.GetColumnWidth(2), 0);
    });
}

// A text for row r, column c of a list whose dialog keeps the rows.
std::u16string OwnerCell(int row, int column) {
    return u"r" + Utf8ToUtf16(std::to_string(row)) + u"c" + Utf8ToUtf16(std::to_string(column));
}

TEST_F(ControlsTest, AListOfTheOwnersRowsAsksForACellsTextOnlyWhenItIsNeeded) {
    Run([](ListsDlg& d) {
        d.report.InsertColumn(0, u"A", LVCFMT_LEFT, 60);
        d.report.InsertColumn(1, u"B", LVCFMT_LEFT, 60);
        d.ownerText = OwnerCell;
        auto* tree = qobject_cast<QTreeView*>(d.report.m_hWnd->widget);
        ASSERT_NE(tree, nullptr);
        tree->resize(200, 200);
        // 10000 rows without any InsertItem: their texts come from OnGetDispInfo through
        // ownerText.
        ASSERT_TRUE(d.report.SetItemCountEx(10000));
        EXPECT_EQ(d.report.GetItemCount(), 10000);
        EXPECT_GT(tree->verticalScrollBar()->maximum(), 0)
            << "laid out at once, so that its first paint already shows the scroll bar";
        EXPECT_LE(d.cellsAsked, 2) << "no row costs anything until it is shown (the first gives the rows' height)";

        (void)tree->grab();  // paints the list as the screen would
        // Painting asks for the visible cells only, fewer than 500 for a 200-pixel-high view of
        // two columns.
        EXPECT_GT(d.cellsAsked, 0);
        EXPECT_LT(d.cellsAsked, 500) << "only the rows in sight are asked for";

        // Asking for a text also goes to the owner: row 9999, column 1 gives "r9999c1".
        EXPECT_EQ(d.report.GetItemText(9999, 1), u"r9999c1");
        const ui::ControlState state = ui::DescribeControl(d.report.m_hWnd);
        ASSERT_EQ(state.rows.size(), 10000u) << "the automation sees every row";
        EXPECT_EQ(state.rows[4321], (std::vector<std::u16string>{u"r4321c0", u"r4321c1"}));

        // The rows' texts are the owner's: after it sorts them again, the list shows the new ones.
        d.ownerText = [](int row, int column) { return OwnerCell(9999 - row, column); };
        // RedrawItems over all rows makes the list ask again, so row 0 now reads the text of
        // reversed row 9999.
        EXPECT_TRUE(d.report.RedrawItems(0, 9999));
        EXPECT_EQ(d.report.GetItemText(0, 0), u"r9999c0");

        // The list keeps no items of its own meanwhile.
        EXPECT_EQ(d.report.InsertItem(0, u"x"), -1);
        EXPECT_FALSE(d.report.SetItemText(0, 0, u"x"));
        // Item data is not kept for these rows and reads 0.
        EXPECT_EQ(d.report.GetItemData(3), 0u);
        EXPECT_EQ(d.report.GetItemCount(), 10000);

        // Fewer rows, then back to a list that keeps its items.
        ASSERT_TRUE(d.report.SetItemCountEx(3));
        // SetItemCountEx(3) cuts the rows the automation sees to three.
        EXPECT_EQ(ui::DescribeControl(d.report.m_hWnd).rows.size(), 3u);
        // DeleteAllItems ends the owner's rows, so the list again stores what InsertItem gives it.
        ASSERT_TRUE(d.report.DeleteAllItems());
        EXPECT_EQ(d.report.GetItemCount(), 0);
        EXPECT_EQ(d.report.InsertItem(0, u"kept"), 0);
        EXPECT_EQ(d.report.GetItemText(0, 0), u"kept");
    });
}

TEST_F(ControlsTest, TheSelectionOfAnOwnersListIsByRow) {
    Run([](ListsDlg& d) {
        d.report.InsertColumn(0, u"A");
        d.ownerText = OwnerCell;
        d.report.SetItemCountEx(5000);
        EXPECT_EQ(d.report.GetNextItem(-1, LVNI_SELECTED), -1);
        // ui::Select answers an empty text on success and a message on failure; 5000 is one past
        // the last row.
        ASSERT_EQ(ui::Select(kReport, 4000), "");
        EXPECT_EQ(d.report.GetNextItem(-1, LVNI_SELECTED), 4000);
        EXPECT_EQ(d.report.GetNextItem(4000, LVNI_SELECTED), -1);
        EXPECT_EQ(ui::DescribeControl(d.report.m_hWnd).selection, 4000);
        EXPECT_NE(ui::Select(kReport, 5000), "") << "no such row";

        // Item -1 stands for every row.
        EXPECT_TRUE(d.report.SetItemState(-1, 0, LVIS_SELECTED));
        // With state 0 under the LVIS_SELECTED mask the selection is cleared everywhere, so both
        // searches answer -1.
        EXPECT_EQ(d.report.GetNextItem(-1, LVNI_SELECTED), -1);
        EXPECT_EQ(ui::DescribeControl(d.report.m_hWnd).selection, -1);
        // Row 5000 is past the end, so SetItemState fails.
        EXPECT_FALSE(d.report.SetItemState(5000, LVIS_SELECTED, LVIS_SELECTED));
    });
}

TEST_F(ControlsTest, SetColumnChangesAHeadingInPlaceAndKeepsTheCells) {
    Run([](ListsDlg& d) {
        d.report.InsertColumn(0, u"Date/Time", LVCFMT_LEFT, 100);
        d.report.InsertColumn(1, u"S/D/P", LVCFMT_LEFT, 150);
        const int item = d.report.InsertItem(0, u"a");
        d.report.SetItemText(item, 1, u"b");
        LVCOLUMN heading;
        // With only LVCF_TEXT in mask, SetColumn changes the heading and leaves width and cells
        // alone.
        heading.mask = LVCF_TEXT;
        heading.text = u"Name";
        EXPECT_TRUE(d.report.SetColumn(1, heading));
        const ui::ControlState state = ui::DescribeControl(d.report.m_hWnd);
        EXPECT_EQ(state.columns, (std::vector<std::u16string>{u"Date/Time", u"Name"}));
        EXPECT_EQ(state.columnWidths, (std::vector<int>{100, 150})) << "the width was not named";
        EXPECT_EQ(state.rows, (std::vector<std::vector<std::u16string>>{{u"a", u"b"}}));

        LVCOLUMN width;
        // LVCF_WIDTH alone changes just the width.
        width.mask = LVCF_WIDTH;
        width.cx = 70;
        EXPECT_TRUE(d.report.SetColumn(0, width));
        EXPECT_EQ(d.report.GetColumnWidth(0), 70);
        EXPECT_FALSE(d.report.SetColumn(2, heading)) << "no such column";
    });
}

// The width each text needs in the list, with the margins its cell draws around it.
int NeededWidth(QTreeView* tree, const std::u16string& text) {
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.font = tree->font();
    option.fontMetrics = QFontMetrics(tree->font());
    // HasDisplay makes the style count the text, not only the cell's margins.
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QString::fromStdU16String(text);
    return tree->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), tree).width();
}

// A fit of many texts estimates them and measures only the widest; whatever it settles on
// shows every text whole, and it is not much wider than the widest needs.
TEST_F(ControlsTest, AColumnFitOfManyTextsShowsEachWhole) {
    Run([](ListsDlg& d) {
        d.report.InsertColumn(0, u"A");
        auto* tree = qobject_cast<QTreeView*>(d.report.m_hWnd->widget);
        ASSERT_NE(tree, nullptr);
        // Narrow and wide letters, digits, accents and a kerning pair, in 600 texts: the
        // longest by characters is not the widest.
        std::vector<std::u16string> texts;
        for (int i = 0; i < 600; ++i) {
            // Texts of 5 to 21 narrow 'i's; every 7th becomes 3 to 13 'W's and every 13th a
            // kerning text, e.g. i = 7 gives ten 'W's and i = 91 ends as "AVAVAV Tö 91" since the
            // 13 rule applies last.
            std::u16string text(std::size_t(5 + i % 17), u'i');
            if (i % 7 == 0)
                text = std::u16string(std::size_t(3 + i % 11), u'W');
            if (i % 13 == 0)
                text = u"AVAVAV Tö " + Utf8ToUtf16(std::to_string(i));
            texts.push_back(text);
        }
        ColumnFit fit(d.report, 0);
        for (const std::u16string& text : texts)
            fit.Add(text);
        const int width = fit.Width(false);
        int needed = 0;
        for (const std::u16string& text : texts)
            needed = std::max(needed, NeededWidth(tree, text));
        EXPECT_GE(width, needed);
        // With needed 200 the width may reach at most 214: 5 percent plus 4 pixels.
        EXPECT_LE(width, needed + needed / 20 + 4) << "the allowance for texts not measured stays small";

        // A text given in pieces fits as the joined text does.
        ColumnFit whole(d.report, 0), pieces(d.report, 0);
        whole.Add(u"120/80/66");
        pieces.Add({u"120", u"/", u"80", u"/", u"66"});
        EXPECT_EQ(pieces.Width(false), whole.Width(false));
        EXPECT_EQ(whole.Width(false), NeededWidth(tree, u"120/80/66")) << "a few texts are measured exactly";

        // A text that stands for many not added is measured, and allowed for as an estimate.
        ColumnFit widest(d.report, 0);
        // The text stands for 20000 texts not added; its width is measured, and the result also
        // exceeds the plain estimate of that text.
        widest.AddWidest(u"10/20/2000 10:00:00 AM", 20000);
        EXPECT_GE(widest.Width(false), NeededWidth(tree, u"10/20/2000 10:00:00 AM"));
        EXPECT_GT(widest.Width(false), widest.Estimate(u"10/20/2000 10:00:00 AM"));

        // The heading counts only when asked for.
        d.report.InsertColumn(1, u"A heading far wider than its one-letter cells");
        ColumnFit narrow(d.report, 1);
        narrow.Add(u"x");
        const int withoutHeading = narrow.Width(false);
        // Width(true) takes the heading into account, so the long heading widens the fit beyond
        // its one-letter cell.
        EXPECT_GT(narrow.Width(true), withoutHeading);
        EXPECT_GE(narrow.Width(true), tree->header()->sectionSizeHint(1));
    });
}

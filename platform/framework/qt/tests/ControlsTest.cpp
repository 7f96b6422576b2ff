// Combo boxes, list boxes and report lists: sorted order, finding, item data, columns, sorting
// through a comparison, and the notifications their owner gets.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <cstdlib>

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
    explicit ListsDlg(std::function<void(ListsDlg&)> body) : CDialog(kListsDialog), body_(std::move(body)) {
        MapControl(CBN_SELCHANGE, kSortedCombo, &ListsDlg::OnComboChange);
        MapControl(LBN_SELCHANGE, kSortedList, &ListsDlg::OnListChange);
        MapNotify(LVN_COLUMNCLICK, kReport, &ListsDlg::OnColumnClick);
    }
    CComboBox sorted, unsorted, dropDown;
    CListBox list;
    CListCtrl report;
    std::vector<std::string> events;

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
    void OnComboChange() { events.push_back("combo " + std::to_string(sorted.GetCurSel())); }
    void OnListChange() { events.push_back("list " + std::to_string(list.GetCurSel())); }
    void OnColumnClick(NMHDR* header, LRESULT* result) {
        auto* info = reinterpret_cast<NMLISTVIEW*>(header);
        events.push_back("column " + std::to_string(info->iSubItem));
    }

private:
    std::function<void(ListsDlg&)> body_;
};

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override { StartTestPlatform(); }

    void Run(std::function<void(ListsDlg&)> body) {
        ListsDlg dialog(std::move(body));
        ASSERT_EQ(dialog.DoModal(), IDOK);
    }
};

std::vector<std::u16string> Entries(CComboBox& combo) {
    std::vector<std::u16string> entries;
    for (int i = 0; i < combo.GetCount(); ++i)
        entries.push_back(combo.GetLBText(i));
    return entries;
}

const std::vector<const char16_t*> kTypes = {u"oral", u"basal (rectally)", u"in the ear", u"Armpit (axillary)",
                                             u"on the brow (strip)"};

TEST_F(ControlsTest, SortedComboKeepsAlphabeticalOrderIgnoringCaseAndKeepsItemData) {
    Run([](ListsDlg& d) {
        for (std::size_t i = 0; i < kTypes.size(); ++i)
            d.sorted.SetItemData(d.sorted.AddString(kTypes[i]), i);
        EXPECT_EQ(Entries(d.sorted), (std::vector<std::u16string>{u"Armpit (axillary)", u"basal (rectally)",
                                                                  u"in the ear", u"on the brow (strip)", u"oral"}));
        EXPECT_EQ(d.sorted.GetItemData(0), 3u);
        EXPECT_EQ(d.sorted.GetItemData(4), 0u);
        // Equal texts stay in the order they came.
        int second = d.sorted.AddString(u"ORAL");
        EXPECT_EQ(second, 5);
    });
}

TEST_F(ControlsTest, UnsortedComboKeepsInsertionOrder) {
    Run([](ListsDlg& d) {
        for (const char16_t* type : kTypes)
            d.unsorted.AddString(type);
        EXPECT_EQ(d.unsorted.GetLBText(0), u"oral");
        EXPECT_EQ(d.unsorted.GetLBText(3), u"Armpit (axillary)");
        EXPECT_EQ(d.unsorted.GetCurSel(), CB_ERR);
        EXPECT_EQ(d.unsorted.SetCurSel(9), CB_ERR);
        EXPECT_EQ(d.unsorted.DeleteString(0), 4);
        d.unsorted.ResetContent();
        EXPECT_EQ(d.unsorted.GetCount(), 0);
    });
}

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
        for (const FindCase& c : cases) {
            int found = c.exact ? d.sorted.FindStringExact(c.startAfter, c.text) : d.sorted.FindString(c.startAfter, c.text);
            EXPECT_EQ(found, c.expected) << "start " << c.startAfter << " exact " << c.exact;
        }
        EXPECT_EQ(d.sorted.SelectString(-1, u"in"), 2);
        EXPECT_EQ(d.sorted.SelectString(-1, u"zz"), CB_ERR);
        EXPECT_EQ(d.sorted.GetCurSel(), 2) << "a failed search leaves the selection";
    });
}

TEST_F(ControlsTest, SortedListBoxLeadsBackToTableRowsThroughItemData) {
    Run([](ListsDlg& d) {
        const char16_t* measures[] = {u"tablets", u"drops", u"ml", u"Capsules"};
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
        EXPECT_EQ(d.list.FindStringExact(-1, u"ML"), 2);
    });
}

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

int CompareByKey(LPARAM a, LPARAM b, LPARAM parameter) {
    auto* state = reinterpret_cast<SortState*>(parameter);
    int ka = (*state->keys)[std::size_t(a)], kb = (*state->keys)[std::size_t(b)];
    return ka < kb ? -state->direction : ka > kb ? state->direction : 0;
}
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
            int item = d.report.InsertItem(d.report.GetItemCount(), std::u16string(1, char16_t(u'0' + keys[row] / 5)));
            d.report.SetItemText(item, 1, std::u16string(1, char16_t(u'a' + row)));
            d.report.SetItemData(item, row);
        }
        SortState state{1, &keys};
        d.report.SortItems(&CompareByKey, reinterpret_cast<LPARAM>(&state));
        EXPECT_EQ(Column(d.report, 1), (std::vector<std::u16string>{u"e", u"b", u"d", u"c", u"a"}))
            << "ascending; equal keys keep their order";
        state.direction = -1;
        d.report.SortItems(&CompareByKey, reinterpret_cast<LPARAM>(&state));
        EXPECT_EQ(Column(d.report, 1), (std::vector<std::u16string>{u"a", u"c", u"b", u"d", u"e"}));
        EXPECT_EQ(d.report.GetItemData(0), 0u);

        d.report.SortItems(&AlwaysPlusOne, 0);
        EXPECT_EQ(Column(d.report, 1), (std::vector<std::u16string>{u"a", u"c", u"b", u"d", u"e"}))
            << "a comparison answering +1 for every pair leaves the order";
        d.report.SortItems(&AlwaysMinusOne, 0);
        auto rows = Column(d.report, 1);
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, (std::vector<std::u16string>{u"a", u"b", u"c", u"d", u"e"})) << "no row lost or doubled";
    });
}

TEST_F(ControlsTest, ReportColumnsCanBeInsertedAndDeletedUntilNoneIsLeft) {
    Run([](ListsDlg& d) {
        EXPECT_EQ(d.report.InsertColumn(0, u"B"), 0);
        EXPECT_EQ(d.report.InsertColumn(0, u"A"), 0);
        int item = d.report.InsertItem(0, u"a1");
        d.report.SetItemText(item, 1, u"b1");
        EXPECT_EQ(d.report.InsertColumn(1, u"Middle"), 1);
        EXPECT_EQ(d.report.GetItemText(0, 0), u"a1");
        EXPECT_EQ(d.report.GetItemText(0, 1), u"");
        EXPECT_EQ(d.report.GetItemText(0, 2), u"b1");
        auto state = ui::DescribeControl(d.report.m_hWnd);
        EXPECT_EQ(state.columns, (std::vector<std::u16string>{u"A", u"Middle", u"B"}));

        d.report.DeleteAllItems();
        int deleted = 0;
        while (d.report.DeleteColumn(0))
            ++deleted;
        EXPECT_EQ(deleted, 3);
        EXPECT_EQ(d.report.GetColumnCount(), 0);
        EXPECT_EQ(d.report.InsertColumn(0, u"Date/Time", LVCFMT_LEFT, 100), 0);
        EXPECT_EQ(d.report.GetColumnCount(), 1);
    });
}

TEST_F(ControlsTest, ReportSelectionIsFoundByNextSelectedItem) {
    Run([](ListsDlg& d) {
        d.report.InsertColumn(0, u"A");
        for (int i = 0; i < 3; ++i)
            d.report.InsertItem(i, u"row");
        EXPECT_EQ(d.report.GetNextItem(-1, LVNI_SELECTED), -1);
        ui::Select(kReport, 2);
        EXPECT_EQ(d.report.GetNextItem(-1, LVNI_SELECTED), 2);
        d.report.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        EXPECT_EQ(d.report.GetNextItem(-1, LVNI_SELECTED), 0) << "single selection";
        EXPECT_EQ(d.report.GetNextItem(0, LVNI_SELECTED), -1);
    });
}

TEST_F(ControlsTest, DropDownComboTakesTextThatMatchesNoEntry) {
    std::u16string readBack;
    ListsDlg dialog([&](ListsDlg& d) {
        d.dropDown.AddString(u"tablets");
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
    const AlphabetCase cases[] = {
        {"de_DE.UTF-8", {u"Ampullen", u"\u00E4u\u00DFerlich", u"\u00D6l", u"oral", u"Tropfen",
                         u"\u00DCber der Stirn", u"Zink"}},
        {"sv_SE.UTF-8", {u"Ampullen", u"oral", u"Tropfen", u"\u00DCber der Stirn", u"Zink",
                         u"\u00E4u\u00DFerlich", u"\u00D6l"}},
    };
    for (const AlphabetCase& c : cases) {
        SCOPED_TRACE(c.locale);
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

        EXPECT_TRUE(d.report.SetColumnWidth(0, LVSCW_AUTOSIZE_USEHEADER));
        for (int row = 0; row < 3; ++row)
            EXPECT_TRUE(fits(row, 0)) << "row " << row;
        EXPECT_GT(d.report.GetColumnWidth(0), 100);

        EXPECT_TRUE(d.report.SetColumnWidth(1, LVSCW_AUTOSIZE));
        EXPECT_LT(d.report.GetColumnWidth(1), 40) << "a one-letter column, its heading left out";
        EXPECT_TRUE(d.report.SetColumnWidth(1, LVSCW_AUTOSIZE_USEHEADER));
        EXPECT_GE(d.report.GetColumnWidth(1), tree->header()->sectionSizeHint(1));

        EXPECT_TRUE(d.report.SetColumnWidth(1, 55));
        EXPECT_EQ(d.report.GetColumnWidth(1), 55);
        EXPECT_FALSE(d.report.SetColumnWidth(2, 10)) << "no such column";
        EXPECT_EQ(d.report.GetColumnWidth(2), 0);
    });
}

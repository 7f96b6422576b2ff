#pragma once
// The row a list dialog shows, one at a time: -1 while none is shown. Moves stop at either
// end of the table; none wraps round to the other end. Each move reads the row count afresh
// and answers whether it moved, so that the dialog knows to show the row.

class RowCursor {
public:
    int Current() const { return current_; }
    bool ShowsRow() const { return current_ >= 0; }

    bool ToFirst(int count) { return MoveTo(count > 0 ? 0 : current_, count); }
    bool ToPrevious(int count) { return MoveTo(current_ - 1 >= 0 ? current_ - 1 : -1, count); }
    bool ToNext(int count) { return MoveTo(current_ + 1 < count ? current_ + 1 : -1, count); }
    bool ToLast(int count) { return MoveTo(count - 1, count); }
    void ShowNone() { current_ = -1; }

private:
    bool MoveTo(int row, int count) {
        if (count <= 0 || row < 0)
            return false;
        current_ = row;
        return true;
    }

    int current_ = -1;
};

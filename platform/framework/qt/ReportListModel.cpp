/*
 * Supplies the table of a report list: each row stores its own cell texts and an item value,
 * unless an owner callback supplies every text for a row count set through SetOwnerRows. Heading
 * texts and alignments live in parallel vectors. The model always reports at least one column, so
 * with no headings column 0 still shows each row's first cell. Every change is wrapped in the
 * matching begin/end calls or changed signals, so attached views and persistent indexes follow it.
 */
#include "platform/framework/qt/ReportListModel.h"

#include <algorithm>

namespace handheld {

ReportListModel::ReportListModel(QObject* parent) : QAbstractTableModel(parent) {}

int ReportListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : RowCount(); }

int ReportListModel::columnCount(const QModelIndex& parent) const {
    // Never fewer than one column, so a list without headings still shows its first cells.
    return parent.isValid() ? 0 : std::max(1, Columns());
}

QVariant ReportListModel::data(const QModelIndex& index, int role) const {
    // Views ask for many roles of every cell they paint; only the text is the list's.
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return Text(index.row(), index.column());
}

QVariant ReportListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= Columns())
        return {};
    if (role == Qt::DisplayRole)
        return m_headings[std::size_t(section)];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_alignments[std::size_t(section)]);
    return {};
}

// Going from zero headings to one leaves columnCount at 1, so no insert signals are sent; column 0
// is refreshed instead. Cells shift only in rows that already reach the position: inserting at 0
// turns {"a"} into {"", "a"}, while inserting at 1 leaves it alone.
void ReportListModel::InsertColumn(int column, const QString& heading, Qt::Alignment alignment) {
    const int count = Columns();
    column = std::clamp(column, 0, count);
    auto insert = [&] {
        m_headings.insert(m_headings.begin() + column, heading);
        m_alignments.insert(m_alignments.begin() + column, alignment);
        for (Row& row : m_rows)
            if (std::size_t(column) < row.cells.size())
                row.cells.insert(row.cells.begin() + column, QString());
    };
    if (count == 0) {
        insert();
        OnlyColumnChanged();
        return;
    }
    beginInsertColumns({}, column, column);
    insert();
    endInsertColumns();
}

void ReportListModel::RemoveColumn(int column) {
    const int count = Columns();
    if (column < 0 || column >= count)
        return;
    auto remove = [&] {
        m_headings.erase(m_headings.begin() + column);
        m_alignments.erase(m_alignments.begin() + column);
        for (Row& row : m_rows)
            if (std::size_t(column) < row.cells.size())
                row.cells.erase(row.cells.begin() + column);
    };
    // Removing the last heading leaves columnCount at 1, so column 0 is refreshed rather than
    // removed.
    if (count == 1) {
        remove();
        OnlyColumnChanged();
        return;
    }
    beginRemoveColumns({}, column, column);
    remove();
    endRemoveColumns();
}

void ReportListModel::OnlyColumnChanged() {
    emit headerDataChanged(Qt::Horizontal, 0, 0);
    if (RowCount() > 0)
        emit dataChanged(index(0, 0), index(RowCount() - 1, 0));
}

QString ReportListModel::Heading(int column) const {
    return column >= 0 && column < Columns() ? m_headings[std::size_t(column)] : QString();
}

void ReportListModel::SetHeading(int column, const QString& heading) {
    if (column < 0 || column >= Columns())
        return;
    m_headings[std::size_t(column)] = heading;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void ReportListModel::SetAlignment(int column, Qt::Alignment alignment) {
    if (column < 0 || column >= Columns())
        return;
    m_alignments[std::size_t(column)] = alignment;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void ReportListModel::InsertRow(int row, const QString& text) {
    // Stored-row operations do nothing while an owner callback supplies the texts.
    if (m_ownerText)
        return;
    // Out-of-range positions are clamped, so row 99 in a three-row list appends at row 3. The new
    // row starts with one cell.
    row = std::clamp(row, 0, RowCount());
    beginInsertRows({}, row, row);
    Row inserted;
    inserted.cells.push_back(text);
    m_rows.insert(m_rows.begin() + row, std::move(inserted));
    endInsertRows();
}

void ReportListModel::SetText(int row, int column, const QString& text) {
    if (m_ownerText || row < 0 || row >= RowCount() || column < 0)
        return;
    std::vector<QString>& cells = m_rows[std::size_t(row)].cells;
    // Cells grow on demand. Text past the shown columns is kept and sends no signal.
    if (std::size_t(column) >= cells.size())
        cells.resize(std::size_t(column) + 1);
    cells[std::size_t(column)] = text;
    if (column < columnCount())
        emit dataChanged(index(row, column), index(row, column));
}

void ReportListModel::SetItemData(int row, std::uintptr_t data) {
    if (!m_ownerText && row >= 0 && row < RowCount())
        m_rows[std::size_t(row)].data = data;
}

std::uintptr_t ReportListModel::ItemData(int row) const {
    // Out-of-range rows and owner-text mode read as 0.
    return !m_ownerText && row >= 0 && row < RowCount() ? m_rows[std::size_t(row)].data : 0;
}

void ReportListModel::RemoveRow(int row) {
    if (m_ownerText || row < 0 || row >= RowCount())
        return;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

// order[place] names the old row that goes to `place`. With order {2, 0, 1}, placeOf becomes {1,
// 2, 0}, so a persistent index on old row 0 moves to row 1. Only the size is checked, so entries
// must be a permutation of the row numbers.
void ReportListModel::Reorder(const std::vector<int>& order) {
    if (m_ownerText || order.size() != m_rows.size())
        return;
    emit layoutAboutToBeChanged();
    std::vector<Row> reordered;
    reordered.reserve(m_rows.size());
    for (int from : order)
        reordered.push_back(std::move(m_rows[std::size_t(from)]));
    m_rows = std::move(reordered);
    std::vector<int> placeOf(order.size());
    for (std::size_t place = 0; place < order.size(); ++place)
        placeOf[std::size_t(order[place])] = int(place);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after.append(this->index(placeOf[std::size_t(index.row())], index.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

// `change` must leave RowCount equal to `count`, because the begin call announces that range
// beforehand. Going from 3 rows to 5 announces rows 3 to 4.
void ReportListModel::ResizeRows(int count, const std::function<void()>& change) {
    const int before = RowCount();
    if (count > before) {
        beginInsertRows({}, before, count - 1);
        change();
        endInsertRows();
    } else if (count < before) {
        beginRemoveRows({}, count, before - 1);
        change();
        endRemoveRows();
    } else {
        change();
    }
}

void ReportListModel::SetOwnerRows(int count, OwnerText text) {
    count = std::max(0, count);
    // Stored rows are removed with signals first, so switching from stored rows makes every owner
    // row arrive as an insert.
    if (!m_ownerText && !m_rows.empty())
        ResizeRows(0, [&] { m_rows.clear(); });
    // Rows the views knew before may show other texts now; new rows are asked for theirs.
    const int known = std::min(count, RowCount());
    ResizeRows(count, [&] {
        m_ownerCount = count;
        m_ownerText = std::move(text);
    });
    RowsChanged(0, known - 1);
}

void ReportListModel::RowsChanged(int first, int last) {
    // The range is clamped, so (-5, 100) with ten rows refreshes 0 to 9 across all columns,
    // display role only.
    first = std::max(0, first);
    last = std::min(last, RowCount() - 1);
    if (first <= last)
        emit dataChanged(index(first, 0), index(last, columnCount() - 1), {Qt::DisplayRole});
}

void ReportListModel::Clear() {
    // Headings and alignments are kept; only the rows and the owner callback go.
    ResizeRows(0, [&] {
        m_rows.clear();
        m_ownerCount = 0;
        m_ownerText = nullptr;
    });
}

QString ReportListModel::Text(int row, int column) const {
    if (row < 0 || row >= RowCount() || column < 0)
        return {};
    // The owner callback is asked for any column from 0 up, without a check against Columns().
    if (m_ownerText)
        return m_ownerText(row, column);
    const std::vector<QString>& cells = m_rows[std::size_t(row)].cells;
    return std::size_t(column) < cells.size() ? cells[std::size_t(column)] : QString();
}

}  // namespace handheld

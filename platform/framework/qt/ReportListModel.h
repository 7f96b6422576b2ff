#pragma once
// Inside the framework: the rows and columns of a report-style list view, as a Qt model.
// A list either keeps its rows itself (each row's texts and item data, as the program put
// them in), or holds only a count of rows whose texts its owner gives when they are needed:
// a list of thousands of rows then costs nothing per row until a row is shown.
// Not for device code (includes Qt).

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace handheld {

class ReportListModel : public QAbstractTableModel {
public:
    // The text of a cell of a row the owner keeps.
    using OwnerText = std::function<QString(int row, int column)>;

    explicit ReportListModel(QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    // Never less than one: a list without columns still shows its items' first texts.
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The columns the program inserted, each with its heading and alignment; the cells of
    // the columns behind move one place with them.
    int Columns() const { return int(m_headings.size()); }
    void InsertColumn(int column, const QString& heading, Qt::Alignment alignment);
    void RemoveColumn(int column);
    QString Heading(int column) const;
    void SetHeading(int column, const QString& heading);
    void SetAlignment(int column, Qt::Alignment alignment);

    // Rows the list keeps.
    void InsertRow(int row, const QString& text);
    void SetText(int row, int column, const QString& text);
    void SetItemData(int row, std::uintptr_t data);
    std::uintptr_t ItemData(int row) const;
    void RemoveRow(int row);
    // Puts the kept rows in the order of `order` (the former row of each new place).
    void Reorder(const std::vector<int>& order);

    // Rows the owner keeps: `count` of them, their texts asked for when needed. Until
    // SetKeptRows the list keeps no rows of its own.
    void SetOwnerRows(int count, OwnerText text);
    bool HasOwnerRows() const { return bool(m_ownerText); }
    // After what rows first to last show changed in place (the owner sorted its rows
    // again, say): their shown cells ask anew.
    void RowsChanged(int first, int last);
    // Back to rows the list keeps, none of them.
    void Clear();

    QString Text(int row, int column) const;
    int RowCount() const { return m_ownerText ? m_ownerCount : int(m_rows.size()); }

private:
    struct Row {
        std::vector<QString> cells;
        std::uintptr_t data = 0;
    };
    // The views always show at least one column (columnCount): when the first column goes in
    // or the last comes out, that column stays and only its heading and cells change.
    void OnlyColumnChanged();
    // Grows or shrinks the rows the views know of to `count`, without a reset (which would
    // forget the columns' widths).
    void ResizeRows(int count, const std::function<void()>& change);

    std::vector<QString> m_headings;
    std::vector<Qt::Alignment> m_alignments;
    std::vector<Row> m_rows;
    int m_ownerCount = 0;
    OwnerText m_ownerText;
};

}  // namespace handheld

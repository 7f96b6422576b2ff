#pragma once
// An ordered, growable table of records of one type, held by value and indexed from 0.
// Rows stay in the order they were appended; nothing sorts a table. Callers find a row by
// its index and never keep a reference to a row across a change: an append may move rows.

#include <cassert>
#include <utility>
#include <vector>

template <class T> class CRecordTable {
public:
    using Record = T;

    int GetCount() const { return static_cast<int>(rows_.size()); }

    // The row at index i (0 <= i < GetCount()), for reading or for changing in place. Change a
    // row by assigning a record to it: assignment never carries `id`.
    T& GetAt(int i) {
        assert(i >= 0 && i < GetCount());
        return rows_[static_cast<std::size_t>(i)];
    }
    const T& GetAt(int i) const {
        assert(i >= 0 && i < GetCount());
        return rows_[static_cast<std::size_t>(i)];
    }

    // Adds a copy of the record (with `id` 0) as the new last row.
    void Append(const T& record) {
        T row;
        row = record;
        rows_.push_back(std::move(row));
    }
    // The same for a record the caller gives up (reading a file): its texts move, not copy.
    void Append(T&& record) {
        rows_.push_back(std::move(record));
        rows_.back().id = 0;  // as assignment would leave it
    }

    // Puts a copy of the record (with `id` 0) at index i; row i and every later row move up
    // by one index. Undoes a RemoveAt(i).
    void Insert(int i, const T& record) {
        assert(i >= 0 && i <= GetCount());
        T row;
        row = record;
        rows_.insert(rows_.begin() + i, std::move(row));
    }

    // Destroys row i; every later row moves down by one index.
    void RemoveAt(int i) {
        assert(i >= 0 && i < GetCount());
        rows_.erase(rows_.begin() + i);
    }

    void Reserve(int count) { rows_.reserve(static_cast<std::size_t>(count)); }

    auto begin() { return rows_.begin(); }
    auto end() { return rows_.end(); }
    auto begin() const { return rows_.begin(); }
    auto end() const { return rows_.end(); }

private:
    std::vector<T> rows_;
};

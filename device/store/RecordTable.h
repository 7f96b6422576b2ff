#pragma once
// An ordered, growable table of records of one type, held by value and indexed from 0.
// Rows stay in the order they were appended; nothing sorts a table. Callers find a row by
// its index and never keep a reference to a row across a change: an append may move rows.
//
// A table may be given its rows' read before it holds them (DeferRead): the read runs on the
// table's first use, whatever that use is, so callers never see the difference. The program
// uses it to leave the tables the home screen does not show in their files until asked.

#include <cassert>
#include <functional>
#include <utility>
#include <vector>

template <class T> class CRecordTable {
public:
    using Record = T;
    using DeferredRead = std::function<void(CRecordTable&)>;

    CRecordTable() = default;
    // A copy or a move holds the rows: a read still to come runs first.
    CRecordTable(const CRecordTable& other) : rows_((other.Settle(), other.rows_)) {}
    CRecordTable(CRecordTable&& other) noexcept : rows_((other.Settle(), std::move(other.rows_))) {}
    CRecordTable& operator=(const CRecordTable& other) {
        other.Settle();
        Drop();
        rows_ = other.rows_;
        return *this;
    }
    CRecordTable& operator=(CRecordTable&& other) noexcept {
        other.Settle();
        Drop();
        rows_ = std::move(other.rows_);
        return *this;
    }

    // Hands the table the read of its rows, to run on its first use. It appends after the
    // rows the table holds then; a read handed over earlier runs first.
    void DeferRead(DeferredRead read) {
        Settle();
        deferred_ = std::move(read);
    }
    // Whether a read handed over is still to run.
    bool HasDeferredRead() const { return static_cast<bool>(deferred_); }
    // Runs the read handed over, if any.
    void Settle() const {
        if (!deferred_)
            return;
        DeferredRead read = std::move(deferred_);
        deferred_ = nullptr;
        read(const_cast<CRecordTable&>(*this));
    }

    int GetCount() const {
        Settle();
        return static_cast<int>(rows_.size());
    }

    // The row at index i (0 <= i < GetCount()), for reading or for changing in place. Change a
    // row by assigning a record to it: assignment never carries `id`.
    T& GetAt(int i) {
        Settle();
        assert(i >= 0 && i < GetCount());
        return rows_[static_cast<std::size_t>(i)];
    }
    const T& GetAt(int i) const {
        Settle();
        assert(i >= 0 && i < GetCount());
        return rows_[static_cast<std::size_t>(i)];
    }

    // Adds a copy of the record (with `id` 0) as the new last row.
    void Append(const T& record) {
        Settle();
        T row;
        row = record;
        rows_.push_back(std::move(row));
    }
    // The same for a record the caller gives up (reading a file): its texts move, not copy.
    void Append(T&& record) {
        Settle();
        rows_.push_back(std::move(record));
        rows_.back().id = 0;  // as assignment would leave it
    }

    // Puts a copy of the record (with `id` 0) at index i; row i and every later row move up
    // by one index. Undoes a RemoveAt(i).
    void Insert(int i, const T& record) {
        Settle();
        assert(i >= 0 && i <= GetCount());
        T row;
        row = record;
        rows_.insert(rows_.begin() + i, std::move(row));
    }

    // Destroys row i; every later row moves down by one index.
    void RemoveAt(int i) {
        Settle();
        assert(i >= 0 && i < GetCount());
        rows_.erase(rows_.begin() + i);
    }

    void Reserve(int count) {
        Settle();
        rows_.reserve(static_cast<std::size_t>(count));
    }

    auto begin() {
        Settle();
        return rows_.begin();
    }
    auto end() {
        Settle();
        return rows_.end();
    }
    auto begin() const {
        Settle();
        return rows_.begin();
    }
    auto end() const {
        Settle();
        return rows_.end();
    }

private:
    // Being given other rows: a read still to come would add to them.
    void Drop() { deferred_ = nullptr; }

    std::vector<T> rows_;
    mutable DeferredRead deferred_;
};

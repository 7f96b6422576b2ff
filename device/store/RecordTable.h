#pragma once
// An ordered, growable table of records of one type, held by value and indexed from 0.
// Rows stay in the order they were appended; nothing sorts a table. Callers find a row by
// its index and never keep a reference to a row across a change: an append may move rows.
//
// A table may be given its rows' read before it holds them (DeferRead): the read runs on the
// table's first use, whatever that use is, so callers never see the difference. The program
// uses it to leave the tables the home screen does not show in their files until asked.
//
// A table read from a file may also keep the file's bytes, and for each row the bytes it was
// read from (KeepReadBytes, AppendAsRead), so that a write copies the rows still unchanged
// instead of encoding them again (UnchangedRun). A row counts as changed from the moment it
// could be: when GetAt hands it out for changing, or when Append or Insert puts it in. That
// is the only way to a row that can change it: there is no iteration for changing.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

template <class T> class CRecordTable {
public:
    using Record = T;
    using DeferredRead = std::function<void(CRecordTable&)>;

    CRecordTable() = default;
    // A copy or a move holds the rows: a read still to come runs first. Only a move keeps the
    // bytes the rows were read from.
    CRecordTable(const CRecordTable& other) : rows_((other.Settle(), other.rows_)) {}
    CRecordTable(CRecordTable&& other) noexcept
        : rows_((other.Settle(), std::move(other.rows_))),
          readBytes_(std::move(other.readBytes_)),
          readSpans_(std::move(other.readSpans_)) {
        other.ForgetReadBytes();
    }
    CRecordTable& operator=(const CRecordTable& other) {
        if (this == &other)
            return *this;
        other.Settle();
        Drop();
        rows_ = other.rows_;
        ForgetReadBytes();
        return *this;
    }
    CRecordTable& operator=(CRecordTable&& other) noexcept {
        if (this == &other)
            return *this;
        other.Settle();
        Drop();
        rows_ = std::move(other.rows_);
        readBytes_ = std::move(other.readBytes_);
        readSpans_ = std::move(other.readSpans_);
        other.ForgetReadBytes();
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

    // The row at index i (0 <= i < GetCount()), for changing in place; from now on it counts
    // as changed. Change a row by assigning a record to it: assignment never carries `id`.
    // To read a row of a table that is not const, take it through std::as_const.
    T& GetAt(int i) {
        Settle();
        assert(i >= 0 && i < GetCount());
        if (readBytes_)
            readSpans_[static_cast<std::size_t>(i)] = {};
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
        if (readBytes_)
            readSpans_.emplace_back();
    }
    // The same for a record the caller gives up (reading a file): its texts move, not copy.
    void Append(T&& record) {
        Settle();
        rows_.push_back(std::move(record));
        rows_.back().id = 0;  // as assignment would leave it
        if (readBytes_)
            readSpans_.emplace_back();
    }

    // Puts a copy of the record (with `id` 0) at index i; row i and every later row move up
    // by one index. Undoes a RemoveAt(i).
    void Insert(int i, const T& record) {
        Settle();
        assert(i >= 0 && i <= GetCount());
        T row;
        row = record;
        rows_.insert(rows_.begin() + i, std::move(row));
        if (readBytes_)
            readSpans_.insert(readSpans_.begin() + i, ReadSpan{});
    }

    // Destroys row i; every later row moves down by one index.
    void RemoveAt(int i) {
        Settle();
        assert(i >= 0 && i < GetCount());
        rows_.erase(rows_.begin() + i);
        if (readBytes_)
            readSpans_.erase(readSpans_.begin() + i);
    }

    void Reserve(int count) {
        Settle();
        rows_.reserve(static_cast<std::size_t>(count));
        if (readBytes_)
            readSpans_.reserve(static_cast<std::size_t>(count));
    }

    // Reading a file: the rows AppendAsRead adds from now on were read from `bytes`, the file's
    // whole contents. False, and nothing kept, when the table keeps another file's already.
    bool KeepReadBytes(std::shared_ptr<const unsigned char[]> bytes) {
        Settle();
        if (readBytes_ || !bytes)
            return false;
        readBytes_ = std::move(bytes);
        readSpans_.assign(rows_.size(), ReadSpan{});  // rows held before were not read from it
        return true;
    }
    // Appends a record read from `size` bytes at `offset` of the kept file, bytes that storing
    // the record would write again exactly as they are.
    void AppendAsRead(T&& record, std::size_t offset, std::size_t size) {
        assert(readBytes_ && size > 0 && offset + size <= UINT32_MAX);
        Append(std::move(record));
        readSpans_.back() = {static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(size)};
    }
    // The rows from `first` on that are unchanged since they were read and whose bytes lie back
    // to back in the file: their number (0 when row `first` changed or was never read), and
    // their bytes.
    int UnchangedRun(int first, std::span<const unsigned char>& bytes) const {
        Settle();
        bytes = {};
        if (!readBytes_)
            return 0;
        const auto from = static_cast<std::size_t>(first);
        if (from >= readSpans_.size() || readSpans_[from].size == 0)
            return 0;
        std::size_t last = from;
        std::uint64_t end = std::uint64_t{readSpans_[from].offset} + readSpans_[from].size;
        while (last + 1 < readSpans_.size() && readSpans_[last + 1].size != 0 && readSpans_[last + 1].offset == end) {
            ++last;
            end += readSpans_[last].size;
        }
        bytes = {readBytes_.get() + readSpans_[from].offset, static_cast<std::size_t>(end - readSpans_[from].offset)};
        return static_cast<int>(last - from + 1);
    }

    // Reading only: rows are changed through GetAt, which counts them as changed.
    auto begin() const {
        Settle();
        return rows_.begin();
    }
    auto end() const {
        Settle();
        return rows_.end();
    }

private:
    // Where a row's bytes lie in the kept file; a size of 0 marks a row changed or never read.
    struct ReadSpan {
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
    };

    // Being given other rows: a read still to come would add to them.
    void Drop() { deferred_ = nullptr; }
    void ForgetReadBytes() {
        readBytes_.reset();
        readSpans_.clear();
    }

    std::vector<T> rows_;
    mutable DeferredRead deferred_;
    // The file the rows were read from, if kept; then readSpans_ has one entry per row.
    std::shared_ptr<const unsigned char[]> readBytes_;
    std::vector<ReadSpan> readSpans_;
};

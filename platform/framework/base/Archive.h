#pragma once
// The framework's buffered archive over an open device file: a direction, and the value
// encodings of the table files (little-endian numbers, tagged UTF-16 texts, DateTime as
// status then days).
//
// Loading reads the file through a 64 KiB buffer (a table of twenty years takes a few dozen
// reads instead of a thousand), or holds the whole file when asked (HoldWholeFile); values
// that lie whole in the buffer (every number, the tag and length of a text, a short text) are
// taken from it directly.
// Storing gathers everything in one growing buffer that Flush (or Close, or the destructor)
// writes with one call, so a table reaches its file in one write instead of thousands; long
// runs of bytes stored before are written from where they lie, in the same call.
//
// The archive never throws. A read past the end of the file, a length that claims more
// bytes than the file still holds, or a failed write marks the archive failed; from then on
// reads yield zero values and writes do nothing, and the owner checks Failed().

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/DeviceFiles.h"
#include "platform/core/Text.h"
#include "platform/ole/DateTime.h"

namespace handheld {

class CArchive {
public:
    enum Mode { load, store };
    static constexpr std::size_t kBufferSize = 64 * 1024;  // loading

    CArchive(DeviceFile& file, Mode mode);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return mode_ == load; }
    bool IsStoring() const { return mode_ == store; }
    bool Failed() const { return failed_; }
    // Loading: true when every byte of the file has been read.
    bool AtEnd() const { return BytesLeft() == 0; }

    // Writes out what the buffer holds; false when the write failed.
    bool Flush();
    // Flushes a storing archive; the file stays open.
    bool Close();
    // Storing: makes room for this many bytes in all, so that the buffer does not grow piece
    // by piece (a hint; more may be stored).
    void ReserveForStore(std::size_t bytes);
    // Loading: the bytes of the file not read yet. A count or a length that claims more than
    // this comes from a damaged file.
    std::uint64_t BytesLeft() const;

    // Loading, before the first read: reads the whole file into memory at once when it holds
    // at most `limit` bytes, and returns whether it did. Values are then read from those
    // bytes, which WholeFile() shares, and Offset() tells where each one lay.
    bool HoldWholeFile(std::size_t limit);
    std::shared_ptr<const unsigned char[]> WholeFile() const;
    // Loading a whole file held: the offset in it of the next byte to read.
    std::size_t Offset() const { return begin_; }

    // Loading: whether every value read since ResetCanonical() lay in the file in exactly the
    // bytes a store writes for it. An 8-bit text, or a length given in a longer form than it
    // needs, is read to the same value but stored otherwise; so is a value its reader changed
    // (a record says so with NoteNonCanonical()).
    bool Canonical() const { return canonical_; }
    void ResetCanonical() { canonical_ = true; }
    void NoteNonCanonical() { canonical_ = false; }

    CArchive& operator<<(std::int32_t value);
    CArchive& operator<<(std::uint32_t value);
    CArchive& operator<<(double value);
    CArchive& operator<<(const std::u16string& text);
    CArchive& operator<<(const DateTime& value);
    // Storing: puts down, as they are, bytes that a store made before (unchanged records as
    // they were read). A long run is not copied but written from where it lies, so it must
    // stay as it is until the archive is flushed.
    void WriteStoredBytes(const unsigned char* bytes, std::size_t size);

    CArchive& operator>>(std::int32_t& value);
    CArchive& operator>>(std::uint32_t& value);
    CArchive& operator>>(double& value);
    CArchive& operator>>(std::u16string& text);
    CArchive& operator>>(DateTime& value);

private:
    bool Fill(std::size_t needed);
    // The common case inline: the value lies whole in the buffer.
    void ReadBytes(void* out, std::size_t size) {
        if (!failed_ && end_ - begin_ >= size) {
            std::memcpy(out, buffer_.get() + begin_, size);
            begin_ += size;
            return;
        }
        ReadBytesSlowly(out, size);
    }
    void ReadBytesSlowly(void* out, std::size_t size);
    void WriteBytes(const void* data, std::size_t size) {
        if (storeCapacity_ - storeSize_ >= size && !failed_) {
            std::memcpy(store_.get() + storeSize_, data, size);
            storeSize_ += size;
            return;
        }
        WriteBytesSlowly(data, size);
    }
    void WriteBytesSlowly(const void* data, std::size_t size);
    void GrowStore(std::size_t capacity);
    std::uint32_t ReadTextLength(bool& tagged, std::size_t& headBytes);
    void ReadTextSlowly(std::u16string& text);

    DeviceFile& file_;
    Mode mode_;
    bool failed_ = false;
    bool canonical_ = true;  // loading
    bool wholeFile_ = false;  // loading: buffer_ holds the whole file
    std::shared_ptr<unsigned char[]> buffer_;  // loading: kBufferSize bytes, or the whole file
    std::size_t begin_ = 0;  // loading: next unread byte
    std::size_t end_ = 0;    // loading: bytes held
    std::int64_t fileBytesLeft_ = 0;  // loading: bytes of the file not yet in the buffer
    std::unique_ptr<unsigned char[]> store_;  // storing: the bytes waiting to be written
    std::size_t storeSize_ = 0;
    std::size_t storeCapacity_ = 0;
    // Storing, once a run of stored bytes was lent: what Flush writes, in order. A piece
    // without `lent` is store_'s bytes from `offset` (store_ may move as it grows).
    struct Piece {
        const unsigned char* lent;
        std::size_t offset;
        std::size_t size;
    };
    std::vector<Piece> pieces_;
    std::size_t storeTaken_ = 0;  // storing: store_'s bytes already in pieces_
};

}  // namespace handheld

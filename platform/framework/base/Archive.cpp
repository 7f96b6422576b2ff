#include "platform/framework/base/Archive.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace handheld {
namespace {

static_assert(std::endian::native == std::endian::little,
              "the table files are little-endian; a big-endian host needs byte swapping here");

constexpr unsigned char kByteEscape = 0xFF;
constexpr std::uint16_t kUnicodeTag = 0xFFFE;
constexpr std::uint16_t kWordEscape = 0xFFFF;

// The bytes a store puts before a text of `length` units: the tag, then the length in the
// shortest of its three forms.
std::size_t StoredTextHeadBytes(std::uint32_t length) {
    return length < kByteEscape ? 4 : length < kUnicodeTag ? 6 : 10;
}

// Sets a text to the UTF-16LE units at `from` (any alignment) in one step: the string's own
// copy, which only ever moves the units as bytes.
void AssignText(std::u16string& text, const unsigned char* from, std::size_t units) {
    if (units == 1)
        text.assign(1, static_cast<char16_t>(from[0] | from[1] << 8));
    else
        text.assign(reinterpret_cast<const char16_t*>(from), units);
}

// Puts a text's units at `to` (any alignment) as UTF-16LE bytes. Most texts of a table are a
// few units long (numbers, short names, empty notes): those are put down unit by unit, which
// measured cheaper than a call to copy them.
void PutUnits(unsigned char* to, const std::u16string& text) {
    const std::size_t n = text.size();
    const char16_t* from = text.data();
    if (n <= 8) {
        for (std::size_t i = 0; i < n; ++i)
            std::memcpy(to + 2 * i, from + i, 2);
    } else {
        std::memcpy(to, from, n * sizeof(char16_t));
    }
}

}  // namespace

CArchive::CArchive(DeviceFile& file, Mode mode) : file_(file), mode_(mode) {
    if (mode_ == load) {
        buffer_ = std::make_shared_for_overwrite<unsigned char[]>(kBufferSize);
        fileBytesLeft_ = file_.Size();
        if (fileBytesLeft_ < 0) {
            fileBytesLeft_ = 0;
            failed_ = true;
        }
    }
}

CArchive::~CArchive() {
    if (mode_ == store)
        Flush();
}

bool CArchive::Flush() {
    if (mode_ != store)
        return !failed_;
    if (!failed_ && (storeSize_ > 0 || !pieces_.empty())) {
        // The lent runs and the buffer's bytes between them, in order, in one write.
        std::vector<DeviceFile::Piece> gathered;
        gathered.reserve(pieces_.size() + 1);
        for (const Piece& piece : pieces_)
            gathered.push_back({piece.lent ? piece.lent : store_.get() + piece.offset, piece.size});
        gathered.push_back({store_.get() + storeTaken_, storeSize_ - storeTaken_});
        if (!file_.WriteGathered(gathered.data(), gathered.size()))
            failed_ = true;
    }
    pieces_.clear();
    storeSize_ = 0;
    storeTaken_ = 0;
    return !failed_;
}

void CArchive::WriteStoredBytes(const unsigned char* bytes, std::size_t size) {
    // Below a few pages a copy costs less than a piece of its own.
    constexpr std::size_t kLendFrom = 16 * 1024;
    if (size < kLendFrom || failed_ || mode_ != store) {
        WriteBytes(bytes, size);
        return;
    }
    if (storeSize_ > storeTaken_)
        pieces_.push_back({nullptr, storeTaken_, storeSize_ - storeTaken_});
    storeTaken_ = storeSize_;
    pieces_.push_back({bytes, 0, size});
}

void CArchive::ReserveForStore(std::size_t bytes) {
    if (mode_ == store && bytes > storeCapacity_)
        GrowStore(bytes);
}

void CArchive::GrowStore(std::size_t capacity) {
    auto grown = std::make_unique_for_overwrite<unsigned char[]>(capacity);
    if (storeSize_ > 0)
        std::memcpy(grown.get(), store_.get(), storeSize_);
    store_ = std::move(grown);
    storeCapacity_ = capacity;
}

bool CArchive::Close() { return Flush(); }

std::uint64_t CArchive::BytesLeft() const {
    return static_cast<std::uint64_t>(end_ - begin_) + static_cast<std::uint64_t>(fileBytesLeft_);
}

bool CArchive::HoldWholeFile(std::size_t limit) {
    if (mode_ != load || failed_ || wholeFile_ || begin_ != 0 || end_ != 0 ||
        static_cast<std::uint64_t>(fileBytesLeft_) > limit)
        return false;
    // Room for the whole file; it is read into that room a buffer's worth at a time as the
    // values are read, so that each piece is still in the cache when it is decoded.
    buffer_ = std::make_shared_for_overwrite<unsigned char[]>(std::max<std::size_t>(static_cast<std::size_t>(fileBytesLeft_), 1));
    wholeFile_ = true;
    return true;
}

std::shared_ptr<const unsigned char[]> CArchive::WholeFile() const {
    return wholeFile_ ? buffer_ : nullptr;
}

bool CArchive::Fill(std::size_t needed) {
    if (end_ - begin_ >= needed)
        return true;
    if (wholeFile_) {
        // The next pieces go after the bytes held, which keep their offsets.
        while (end_ - begin_ < needed && fileBytesLeft_ > 0) {
            const auto piece = static_cast<std::size_t>(std::min<std::int64_t>(fileBytesLeft_, kBufferSize));
            const long n = file_.Read(buffer_.get() + end_, piece);
            if (n <= 0) {
                fileBytesLeft_ = 0;  // the file ended early
                break;
            }
            end_ += static_cast<std::size_t>(n);
            fileBytesLeft_ -= n;
        }
        return end_ - begin_ >= needed;
    }
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    while (end_ < needed) {
        const long n = file_.Read(buffer_.get() + end_, kBufferSize - end_);
        if (n <= 0)
            return false;
        end_ += static_cast<std::size_t>(n);
        fileBytesLeft_ = std::max<std::int64_t>(0, fileBytesLeft_ - n);
    }
    return true;
}

void CArchive::ReadBytesSlowly(void* out, std::size_t size) {
    auto* target = static_cast<unsigned char*>(out);
    if (failed_) {
        std::memset(target, 0, size);
        return;
    }
    while (size > 0) {
        const std::size_t chunk = std::min(size, kBufferSize);
        if (!Fill(chunk)) {
            failed_ = true;
            std::memset(target, 0, size);
            return;
        }
        std::memcpy(target, buffer_.get() + begin_, chunk);
        begin_ += chunk;
        target += chunk;
        size -= chunk;
    }
}

void CArchive::WriteBytesSlowly(const void* data, std::size_t size) {
    if (failed_ || mode_ != store)
        return;
    if (storeCapacity_ - storeSize_ < size)
        GrowStore(std::max({storeSize_ + size, 2 * storeCapacity_, std::size_t{4096}}));
    std::memcpy(store_.get() + storeSize_, data, size);
    storeSize_ += size;
}

CArchive& CArchive::operator<<(std::int32_t value) { WriteBytes(&value, sizeof value); return *this; }
CArchive& CArchive::operator<<(std::uint32_t value) { WriteBytes(&value, sizeof value); return *this; }
CArchive& CArchive::operator<<(double value) { WriteBytes(&value, sizeof value); return *this; }

CArchive& CArchive::operator<<(const DateTime& value) {
    *this << value.status;
    *this << value.days;
    return *this;
}

CArchive& CArchive::operator<<(const std::u16string& text) {
    // Nearly every text is short: tag, one-byte length and units go into the buffer at once.
    const std::size_t n = text.size();
    if (n < kByteEscape && storeCapacity_ - storeSize_ >= 4 + n * sizeof(char16_t) && !failed_) {
        unsigned char* p = store_.get() + storeSize_;
        p[0] = kByteEscape;
        p[1] = 0xFE;
        p[2] = 0xFF;
        p[3] = static_cast<unsigned char>(n);
        PutUnits(p + 4, text);
        storeSize_ += 4 + n * sizeof(char16_t);
        return *this;
    }
    // Tag: the byte FF, then the word FFFE; then the length in units with its escapes.
    unsigned char head[10] = {kByteEscape, 0xFE, 0xFF};
    std::size_t headSize = 3;
    if (n < kByteEscape) {
        head[headSize++] = static_cast<unsigned char>(n);
    } else if (n < kUnicodeTag) {
        const auto length = static_cast<std::uint16_t>(n);
        head[headSize++] = kByteEscape;
        std::memcpy(head + headSize, &length, 2);
        headSize += 2;
    } else {
        const auto length = static_cast<std::uint32_t>(n);
        head[headSize++] = kByteEscape;
        std::memcpy(head + headSize, &kWordEscape, 2);
        std::memcpy(head + headSize + 2, &length, 4);
        headSize += 6;
    }
    WriteBytes(head, headSize);
    WriteBytes(text.data(), n * sizeof(char16_t));
    return *this;
}

CArchive& CArchive::operator>>(std::int32_t& value) { ReadBytes(&value, sizeof value); return *this; }
CArchive& CArchive::operator>>(std::uint32_t& value) { ReadBytes(&value, sizeof value); return *this; }
CArchive& CArchive::operator>>(double& value) { ReadBytes(&value, sizeof value); return *this; }

CArchive& CArchive::operator>>(DateTime& value) {
    *this >> value.status;
    *this >> value.days;
    return *this;
}

std::uint32_t CArchive::ReadTextLength(bool& tagged, std::size_t& headBytes) {
    tagged = false;
    unsigned char byteLength = 0;
    ReadBytes(&byteLength, 1);
    headBytes = 1;
    if (byteLength < kByteEscape)
        return byteLength;
    std::uint16_t wordLength = 0;
    ReadBytes(&wordLength, 2);
    headBytes += 2;
    if (wordLength == kUnicodeTag) {
        tagged = true;
        ReadBytes(&byteLength, 1);
        headBytes += 1;
        if (byteLength < kByteEscape)
            return byteLength;
        ReadBytes(&wordLength, 2);
        headBytes += 2;
    }
    if (wordLength < kWordEscape)
        return wordLength;
    std::uint32_t length = 0;
    ReadBytes(&length, 4);
    headBytes += 4;
    return length;
}

CArchive& CArchive::operator>>(std::u16string& text) {
    // Nearly every text of a table is tagged with a one-byte length and lies whole in the
    // buffer: take it from there at once.
    const std::size_t held = end_ - begin_;
    if (!failed_ && held >= 4) {
        const unsigned char* p = buffer_.get() + begin_;
        if (p[0] == kByteEscape && p[1] == 0xFE && p[2] == 0xFF && p[3] < kByteEscape) {
            const std::size_t bytes = std::size_t{p[3]} * sizeof(char16_t);
            if (held - 4 >= bytes) {
                AssignText(text, p + 4, p[3]);
                begin_ += 4 + bytes;
                return *this;
            }
        }
    }
    ReadTextSlowly(text);
    return *this;
}

void CArchive::ReadTextSlowly(std::u16string& text) {
    text.clear();
    bool tagged = false;
    std::size_t headBytes = 0;
    const std::uint32_t length = ReadTextLength(tagged, headBytes);
    if (failed_)
        return;
    if (!tagged || headBytes != StoredTextHeadBytes(length))
        canonical_ = false;
    const std::uint64_t bytes = static_cast<std::uint64_t>(length) * (tagged ? 2 : 1);
    // A length that claims more than the file still holds is a damaged file: never allocate it.
    if (bytes > BytesLeft()) {
        failed_ = true;
        return;
    }
    if (tagged) {
        text.resize(length);
        ReadBytes(text.data(), bytes);
    } else {
        std::string ansi(length, '\0');
        ReadBytes(ansi.data(), bytes);
        text = AnsiToUtf16(ansi);
    }
    if (failed_)
        text.clear();
}

}  // namespace handheld

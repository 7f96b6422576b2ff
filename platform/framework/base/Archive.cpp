#include "platform/framework/base/Archive.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace handheld {
namespace {

static_assert(std::endian::native == std::endian::little,
              "the table files are little-endian; a big-endian host needs byte swapping here");

constexpr unsigned char kByteEscape = 0xFF;
constexpr std::uint16_t kUnicodeTag = 0xFFFE;
constexpr std::uint16_t kWordEscape = 0xFFFF;

}  // namespace

CArchive::CArchive(DeviceFile& file, Mode mode) : file_(file), mode_(mode) {
    if (mode_ == load) {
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
    if (end_ > 0 && !failed_) {
        if (!file_.Write(buffer_, end_))
            failed_ = true;
    }
    end_ = 0;
    return !failed_;
}

bool CArchive::Close() { return Flush(); }

std::uint64_t CArchive::BytesLeft() const {
    return static_cast<std::uint64_t>(end_ - begin_) + static_cast<std::uint64_t>(fileBytesLeft_);
}

bool CArchive::Fill(std::size_t needed) {
    if (end_ - begin_ >= needed)
        return true;
    std::memmove(buffer_, buffer_ + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    while (end_ < needed) {
        const long n = file_.Read(buffer_ + end_, kBufferSize - end_);
        if (n <= 0)
            return false;
        end_ += static_cast<std::size_t>(n);
        fileBytesLeft_ = std::max<std::int64_t>(0, fileBytesLeft_ - n);
    }
    return true;
}

void CArchive::ReadBytes(void* out, std::size_t size) {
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
        std::memcpy(target, buffer_ + begin_, chunk);
        begin_ += chunk;
        target += chunk;
        size -= chunk;
    }
}

void CArchive::WriteBytes(const void* data, std::size_t size) {
    if (failed_)
        return;
    const auto* source = static_cast<const unsigned char*>(data);
    while (size > 0) {
        if (end_ == kBufferSize && !Flush())
            return;
        const std::size_t chunk = std::min(size, kBufferSize - end_);
        std::memcpy(buffer_ + end_, source, chunk);
        end_ += chunk;
        source += chunk;
        size -= chunk;
    }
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
    // Tag: the byte FF, then the word FFFE; then the length in units with its escapes.
    const unsigned char tag[3] = {kByteEscape, 0xFE, 0xFF};
    WriteBytes(tag, sizeof tag);
    const std::size_t n = text.size();
    if (n < kByteEscape) {
        const auto length = static_cast<unsigned char>(n);
        WriteBytes(&length, 1);
    } else if (n < kUnicodeTag) {
        const auto length = static_cast<std::uint16_t>(n);
        WriteBytes(&kByteEscape, 1);
        WriteBytes(&length, 2);
    } else {
        const auto length = static_cast<std::uint32_t>(n);
        WriteBytes(&kByteEscape, 1);
        WriteBytes(&kWordEscape, 2);
        WriteBytes(&length, 4);
    }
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

std::uint32_t CArchive::ReadTextLength(bool& tagged) {
    tagged = false;
    unsigned char byteLength = 0;
    ReadBytes(&byteLength, 1);
    if (byteLength < kByteEscape)
        return byteLength;
    std::uint16_t wordLength = 0;
    ReadBytes(&wordLength, 2);
    if (wordLength == kUnicodeTag) {
        tagged = true;
        ReadBytes(&byteLength, 1);
        if (byteLength < kByteEscape)
            return byteLength;
        ReadBytes(&wordLength, 2);
    }
    if (wordLength < kWordEscape)
        return wordLength;
    std::uint32_t length = 0;
    ReadBytes(&length, 4);
    return length;
}

CArchive& CArchive::operator>>(std::u16string& text) {
    text.clear();
    bool tagged = false;
    const std::uint32_t length = ReadTextLength(tagged);
    if (failed_)
        return *this;
    const std::uint64_t bytes = static_cast<std::uint64_t>(length) * (tagged ? 2 : 1);
    // A length that claims more than the file still holds is a damaged file: never allocate it.
    if (bytes > BytesLeft()) {
        failed_ = true;
        return *this;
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
    return *this;
}

}  // namespace handheld

#pragma once
// The framework's buffered archive over an open device file: a 4096-byte buffer, a
// direction, and the value encodings of the table files (little-endian numbers, tagged
// UTF-16 texts, DateTime as status then days).
//
// The archive never throws. A read past the end of the file, a length that claims more
// bytes than the file still holds, or a failed write marks the archive failed; from then on
// reads yield zero values and writes do nothing, and the owner checks Failed().

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/DeviceFiles.h"
#include "platform/core/Text.h"
#include "platform/ole/DateTime.h"

namespace handheld {

class CArchive {
public:
    enum Mode { load, store };
    static constexpr std::size_t kBufferSize = 4096;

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

    CArchive& operator<<(std::int32_t value);
    CArchive& operator<<(std::uint32_t value);
    CArchive& operator<<(double value);
    CArchive& operator<<(const std::u16string& text);
    CArchive& operator<<(const DateTime& value);

    CArchive& operator>>(std::int32_t& value);
    CArchive& operator>>(std::uint32_t& value);
    CArchive& operator>>(double& value);
    CArchive& operator>>(std::u16string& text);
    CArchive& operator>>(DateTime& value);

private:
    bool Fill(std::size_t needed);
    void ReadBytes(void* out, std::size_t size);
    void WriteBytes(const void* data, std::size_t size);
    std::uint32_t ReadTextLength(bool& tagged);
    std::uint64_t BytesLeft() const;

    DeviceFile& file_;
    Mode mode_;
    bool failed_ = false;
    unsigned char buffer_[kBufferSize];
    std::size_t begin_ = 0;  // loading: next unread byte
    std::size_t end_ = 0;    // loading: bytes held; storing: bytes waiting to be written
    std::int64_t fileBytesLeft_ = 0;  // loading: bytes of the file not yet in the buffer
};

}  // namespace handheld

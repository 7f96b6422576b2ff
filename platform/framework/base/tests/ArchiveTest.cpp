#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "platform/framework/base/Archive.h"

using namespace handheld;
namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// Writes values through an archive and reads them back, on a scratch device root.
class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("archive-" + std::to_string(::getpid()));
        fs::create_directories(root_);
        setenv("HANDHELD_ROOT", root_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("HANDHELD_ROOT");
        fs::remove_all(root_);
    }

    template <class F> Bytes Store(F write) {
        DeviceFile file;
        EXPECT_TRUE(file.CreateForWriting(u"\\a.bin"));
        {
            CArchive archive(file, CArchive::store);
            write(archive);
            EXPECT_TRUE(archive.Close());
        }
        file.Close();
        std::ifstream in(root_ / "a.bin", std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    void Put(const Bytes& bytes) {
        std::ofstream out(root_ / "a.bin", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Reads the bytes back with the archive, through its buffer or held whole; returns
    // whether the archive stayed sound.
    template <class F> bool Load(const Bytes& bytes, F read, bool holdWhole = false) {
        Put(bytes);
        DeviceFile file;
        EXPECT_TRUE(file.OpenForReading(u"\\a.bin"));
        CArchive archive(file, CArchive::load);
        if (holdWhole) {
            EXPECT_TRUE(archive.HoldWholeFile(bytes.size()));
        }
        read(archive);
        return !archive.Failed();
    }

    fs::path root_;
};

Bytes Prefix(const Bytes& bytes, std::size_t n) { return Bytes(bytes.begin(), bytes.begin() + n); }

TEST_F(ArchiveTest, TextLengthEscapes) {
    struct Case { std::size_t units; Bytes header; };
    const Case cases[] = {
        {0, {0xFF, 0xFE, 0xFF, 0x00}},
        {4, {0xFF, 0xFE, 0xFF, 0x04}},
        {254, {0xFF, 0xFE, 0xFF, 0xFE}},
        {255, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}},
        {0xFFFD, {0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const auto& c : cases) {
        const std::u16string text(c.units, u'\u00E9');
        const Bytes bytes = Store([&](CArchive& a) { a << text; });
        ASSERT_EQ(bytes.size(), c.header.size() + 2 * c.units) << c.units;
        EXPECT_EQ(Prefix(bytes, c.header.size()), c.header) << c.units;
        if (c.units > 0) {
            EXPECT_EQ(bytes[c.header.size()], 0xE9) << "UTF-16LE units follow the length";
        }
        std::u16string back;
        EXPECT_TRUE(Load(bytes, [&](CArchive& a) { a >> back; }));
        EXPECT_EQ(back, text) << c.units;
    }
}

TEST_F(ArchiveTest, OralIsTaggedUtf16) {
    const Bytes expected = {0xFF, 0xFE, 0xFF, 0x04, 0x6F, 0, 0x72, 0, 0x61, 0, 0x6C, 0};
    EXPECT_EQ(Store([](CArchive& a) { a << std::u16string(u"oral"); }), expected);
}

TEST_F(ArchiveTest, UntaggedTextsAreReadInTheDeviceCodePage) {
    struct Case { Bytes bytes; std::u16string text; };
    const Case cases[] = {
        {{0x04, 'o', 'r', 'a', 'l'}, u"oral"},
        {{0x00}, u""},
        {{0x02, 0xB0, 0x80}, u"\u00B0\u20AC"},
        {{0xFF, 0x03, 0x00, 'a', 'b', 'c'}, u"abc"},                          // word length
        {{0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 'z'}, u"z"},              // long length
    };
    for (const auto& c : cases) {
        std::u16string text;
        EXPECT_TRUE(Load(c.bytes, [&](CArchive& a) { a >> text; }));
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(ArchiveTest, NumbersAndDatesAreLittleEndian) {
    const Bytes bytes = Store([](CArchive& a) {
        a << std::int32_t{-2} << std::uint32_t{9} << DateTime(1.5, DateTime::null);
    });
    const Bytes expected = {0xFE, 0xFF, 0xFF, 0xFF, 0x09, 0, 0, 0, 0x02, 0, 0, 0,
                            0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
    EXPECT_EQ(bytes, expected);
    std::int32_t i = 0;
    std::uint32_t u = 0;
    DateTime d;
    EXPECT_TRUE(Load(bytes, [&](CArchive& a) { a >> i >> u >> d; }));
    EXPECT_EQ(i, -2);
    EXPECT_EQ(u, 9u);
    EXPECT_EQ(d, DateTime(1.5, DateTime::null));
}

TEST_F(ArchiveTest, ValuesAcrossTheBufferBoundary) {
    // A first text of exactly 4096 bytes, then values and a text longer than it (the edge of
    // the load buffer itself is walked by TextsAroundTheLoadBufferEdge).
    const std::u16string filler(2045, u'x');
    const Bytes bytes = Store([&](CArchive& a) {
        a << filler;  // 3 tag + 3 length + 4090 = 4096 bytes
        a << std::int32_t{1} << 2.5 << std::u16string(5000, u'y');
    });
    std::u16string f, y;
    std::int32_t i = 0;
    double d = 0;
    EXPECT_TRUE(Load(bytes, [&](CArchive& a) { a >> f >> i >> d >> y; }));
    EXPECT_EQ(f, filler);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(y, std::u16string(5000, u'y'));
}

TEST_F(ArchiveTest, DamagedInputFailsWithoutAllocatingWhatItClaims) {
    struct Case { const char* what; Bytes bytes; };
    const Case cases[] = {
        {"number cut short", {0x01, 0x02}},
        {"text cut short", {0xFF, 0xFE, 0xFF, 0x04, 'o', 0}},
        {"length claims 4 GiB", {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 0}},
        {"length escape cut short", {0xFF, 0xFE, 0xFF, 0xFF}},
        {"empty file", {}},
    };
    for (const auto& c : cases) {
        std::u16string text = u"stale";
        std::int32_t after = 7;
        const bool sound = Load(c.bytes, [&](CArchive& a) { a >> text >> after; });
        EXPECT_FALSE(sound) << c.what;
        EXPECT_EQ(after, 0) << c.what << ": reads after a failure yield zero";
    }
}

// Short texts are taken straight from the load buffer; a text whose tag, length or units
// cross the edge of that buffer, at an odd or an even offset, must read back the same as one
// in the middle. An untagged lead-in text of any length moves the text to where it should be.
// A file held whole is read a buffer's worth at a time too, with the same edges.
TEST_F(ArchiveTest, TextsAroundTheLoadBufferEdge) {
    for (bool holdWhole : {false, true}) {
        SCOPED_TRACE(holdWhole ? "held whole" : "through the buffer");
        const std::size_t edge = CArchive::kBufferSize;
        const std::size_t lengths[] = {0, 1, 2, 7, 8, 254, 255, 2100};
        for (std::size_t units : lengths) {
            std::u16string text;
            for (std::size_t i = 0; i < units; ++i)
                text += static_cast<char16_t>(0x0141 + i % 200);  // both bytes of a unit matter
            const Bytes tail = Store([&](CArchive& a) { a << text << std::int32_t{-7} << text; });
            const std::size_t size = (units < 255 ? 4 : 6) + 2 * units;
            std::vector<std::size_t> starts;
            for (std::size_t s = 0; s < 10; ++s)
                starts.push_back(edge - s);        // the head crosses the edge
            for (std::size_t d = 0; d < 6; ++d)
                starts.push_back(edge - size - 2 + d);  // the units end around the edge
            for (std::size_t start : starts) {
                const std::size_t leadIn = start - 3;  // untagged: FF, the u16 length, the bytes
                Bytes bytes = {0xFF, static_cast<unsigned char>(leadIn & 0xFF), static_cast<unsigned char>(leadIn >> 8)};
                bytes.resize(start, 'x');
                bytes.insert(bytes.end(), tail.begin(), tail.end());
                std::u16string lead, first, second;
                std::int32_t between = 0;
                EXPECT_TRUE(Load(bytes, [&](CArchive& a) { a >> lead >> first >> between >> second; }, holdWhole))
                    << units << " units at " << start;
                EXPECT_EQ(lead.size(), leadIn) << units << " units at " << start;
                EXPECT_EQ(first, text) << units << " units at " << start;
                EXPECT_EQ(between, -7) << units << " units at " << start;
                EXPECT_EQ(second, text) << units << " units at " << start;
            }
        }
    }
}

// The store buffer grows past whatever was reserved, and a text read into a string that held
// a longer one keeps none of it.
TEST_F(ArchiveTest, StoringPastTheReserveAndReadingOverOldTexts) {
    std::vector<std::u16string> texts;
    for (int i = 0; i < 3000; ++i)
        texts.push_back(std::u16string(static_cast<std::size_t>(i % 300), static_cast<char16_t>(u'a' + i % 26)));
    const Bytes bytes = Store([&](CArchive& a) {
        a.ReserveForStore(16);
        for (const auto& t : texts)
            a << t;
    });
    std::size_t expected = 0;
    for (const auto& t : texts)
        expected += (t.size() < 255 ? 4 : 6) + 2 * t.size();
    EXPECT_EQ(bytes.size(), expected);
    std::u16string back = u"a much longer text that was there before the read";
    EXPECT_TRUE(Load(bytes, [&](CArchive& a) {
        for (const auto& t : texts) {
            a >> back;
            if (back != t) {
                ADD_FAILURE() << "text of " << t.size() << " units read back as " << back.size();
                return;
            }
        }
    }));
}

// A text reads to the same value in several forms, and only one of them is what a store
// writes. Readers keep a record's bytes to write it again only while every value lay in that
// form, so the archive must tell each other form apart, whether it holds the file or not.
TEST_F(ArchiveTest, TheFormAStoreWritesIsToldFromTheOthers) {
    auto stored = [&](std::size_t units) { return Store([&](CArchive& a) { a << std::u16string(units, u'q'); }); };
    auto withHead = [](Bytes head, std::size_t units) {
        head.resize(head.size() + 2 * units, 0);
        return head;
    };
    struct Case { const char* what; Bytes bytes; bool canonical; };
    const Case cases[] = {
        {"short", stored(2), true},
        {"empty", stored(0), true},
        {"254 units", stored(254), true},
        {"255 units", stored(255), true},
        {"0xFFFE units", stored(0xFFFE), true},
        {"8-bit", {0x02, 'a', 'b'}, false},
        {"8-bit, empty", {0x00}, false},
        {"8-bit with a word length", {0xFF, 0x01, 0x00, 'a'}, false},
        {"word length for 2 units", withHead({0xFF, 0xFE, 0xFF, 0xFF, 0x02, 0x00}, 2), false},
        {"long length for 2 units", withHead({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0, 0, 0}, 2), false},
        {"long length for 255 units", withHead({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0}, 255), false},
    };
    for (bool holdWhole : {false, true}) {
        for (const auto& c : cases) {
            bool canonical = !c.canonical;
            bool reset = false;
            EXPECT_TRUE(Load(c.bytes, [&](CArchive& a) {
                std::u16string text;
                a >> text;
                canonical = a.Canonical();
                a.ResetCanonical();
                reset = a.Canonical();
            }, holdWhole)) << c.what;
            EXPECT_EQ(canonical, c.canonical) << c.what << (holdWhole ? ", held whole" : "");
            EXPECT_TRUE(reset) << c.what;
        }
    }
}

// A file held whole is read at once; each value's offset in it is known, and nothing is
// read again however far the values go past the size of the usual buffer.
TEST_F(ArchiveTest, AWholeFileHeldTellsWhereEachValueLay) {
    const std::u16string wide(40000, u'w');  // 80 000 bytes: past the end of one load buffer
    const Bytes bytes = Store([&](CArchive& a) { a << std::int32_t{5} << std::u16string(u"ab") << wide << std::int32_t{-1}; });
    Put(bytes);
    {
        DeviceFile file;
        ASSERT_TRUE(file.OpenForReading(u"\\a.bin"));
        CArchive archive(file, CArchive::load);
        EXPECT_FALSE(archive.HoldWholeFile(bytes.size() - 1)) << "a file over the limit is read in pieces";
        EXPECT_EQ(archive.WholeFile(), nullptr);
        std::int32_t first = 0;
        archive >> first;
        EXPECT_FALSE(archive.HoldWholeFile(bytes.size())) << "too late once reading began";
        EXPECT_EQ(first, 5);
    }
    DeviceFile file;
    ASSERT_TRUE(file.OpenForReading(u"\\a.bin"));
    CArchive archive(file, CArchive::load);
    ASSERT_TRUE(archive.HoldWholeFile(bytes.size()));
    ASSERT_NE(archive.WholeFile(), nullptr);
    std::int32_t first = 0, last = 0;
    std::u16string ab, back;
    std::vector<std::size_t> offsets = {archive.Offset()};
    archive >> first;
    offsets.push_back(archive.Offset());
    archive >> ab;
    offsets.push_back(archive.Offset());
    archive >> back;
    offsets.push_back(archive.Offset());
    archive >> last;
    offsets.push_back(archive.Offset());
    EXPECT_EQ(offsets, (std::vector<std::size_t>{0, 4, 12, 12 + 6 + 80000, bytes.size()}));
    EXPECT_EQ(first, 5);
    EXPECT_EQ(ab, u"ab");
    EXPECT_EQ(back, wide);
    EXPECT_EQ(last, -1);
    EXPECT_TRUE(archive.AtEnd());
    EXPECT_FALSE(archive.Failed());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), archive.WholeFile().get())) << "every byte read is held";
    archive >> last;
    EXPECT_TRUE(archive.Failed()) << "a read past the end of a held file fails as any other";
    EXPECT_EQ(last, 0);
}

// Long runs of bytes stored before are written from where they lie, between the values the
// archive encodes itself, whose buffer moves as it grows; a flush in the middle starts over.
TEST_F(ArchiveTest, StoredRunsLandBetweenEncodedValues) {
    const Bytes longRun(40000, 'a'), otherRun(20000, 'b'), shortRun(100, 's');
    auto put = [](Bytes& to, const Bytes& run) { to.insert(to.end(), run.begin(), run.end()); };
    const Bytes xyz = {0xFF, 0xFE, 0xFF, 0x03, 'x', 0, 'y', 0, 'z', 0};
    Bytes expected = {1, 0, 0, 0};
    put(expected, longRun);
    for (int i = 0; i < 3000; ++i)
        put(expected, xyz);
    put(expected, shortRun);
    put(expected, otherRun);
    put(expected, otherRun);
    put(expected, longRun);
    put(expected, {2, 0, 0, 0});
    const Bytes bytes = Store([&](CArchive& a) {
        a.ReserveForStore(16);
        a << std::int32_t{1};
        a.WriteStoredBytes(longRun.data(), longRun.size());
        for (int i = 0; i < 3000; ++i)
            a << std::u16string(u"xyz");
        a.WriteStoredBytes(shortRun.data(), shortRun.size());
        a.WriteStoredBytes(otherRun.data(), otherRun.size());
        a.WriteStoredBytes(otherRun.data(), otherRun.size());
        EXPECT_TRUE(a.Flush());
        a.WriteStoredBytes(longRun.data(), longRun.size());
        a << std::int32_t{2};
    });
    EXPECT_TRUE(bytes == expected) << bytes.size() << " bytes written, " << expected.size() << " expected";
}

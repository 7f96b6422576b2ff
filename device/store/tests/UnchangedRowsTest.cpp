// A table keeps the bytes its rows were read from, and a write copies the rows still
// unchanged instead of encoding them. Whatever the file held and whatever was done to the
// rows, the file written must be the one that encoding every row gives.

#include <gtest/gtest.h>

#include <random>
#include <type_traits>
#include <utility>

#include "device/store/ReminderCheck.h"
#include "device/store/TableFile.h"
#include "FileFixtures.h"

namespace {

// Table files of random rows, each value in a random one of the forms a reader accepts.
class RandomTableFile {
public:
    explicit RandomTableFile(std::uint32_t seed) : rng_(seed) {}

    // A file of `count` rows of T; `canonical[i]` tells whether row i is in the very bytes a
    // store writes for it.
    template <class T> Bytes Make(int count, std::vector<bool>& canonical) {
        Bytes b;
        PutU32(b, T::kKind);
        PutU32(b, static_cast<std::uint32_t>(count));
        canonical.assign(static_cast<std::size_t>(count), true);
        for (int i = 0; i < count; ++i) {
            bool rowCanonical = true;
            T probe;
            T::Fields(probe, [&](const char* name, const auto& field) {
                using Field = std::decay_t<decltype(field)>;
                if constexpr (std::is_same_v<Field, std::u16string>)
                    rowCanonical &= PutRandomText(b);
                else if constexpr (std::is_same_v<Field, DateTime>)
                    PutDate(b, Pick(0, 2), Pick(-1000, 80000) + Pick(0, 95) / 96.0);
                else
                    rowCanonical &= PutRandomNumber<T>(b, name);
            });
            canonical[static_cast<std::size_t>(i)] = rowCanonical;
        }
        return b;
    }

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

    std::u16string Text() {
        const int length = Pick(0, 9) == 0 ? Pick(250, 300) : Pick(0, 12);  // some past a byte length
        std::u16string text;
        for (int i = 0; i < length; ++i)
            text += Pick(0, 4) == 0 ? static_cast<char16_t>(0x00E0 + Pick(0, 30)) : static_cast<char16_t>(u'a' + Pick(0, 25));
        return text;
    }

private:
    // Returns whether the form written is the one a store writes.
    bool PutRandomText(Bytes& b) {
        std::u16string text = Text();
        const int form = Pick(0, 9);
        if (form == 0) {  // 8-bit, as older files hold texts: only for ASCII units
            for (char16_t& c : text)
                c = static_cast<char16_t>(u'a' + c % 26);
            if (text.size() < 255) {
                b.push_back(static_cast<unsigned char>(text.size()));
            } else {
                b.push_back(0xFF);
                PutWord(b, static_cast<std::uint16_t>(text.size()));
            }
            for (char16_t c : text)
                b.push_back(static_cast<unsigned char>(c));
            return false;
        }
        b.insert(b.end(), {0xFF, 0xFE, 0xFF});
        bool canonical = true;
        if (form == 1 || (form > 2 && text.size() >= 255)) {  // the length as a word
            b.push_back(0xFF);
            PutWord(b, static_cast<std::uint16_t>(text.size()));
            canonical = text.size() >= 255;
        } else if (form == 2) {  // the length as a long, which only 0xFFFE units and more need
            b.insert(b.end(), {0xFF, 0xFF, 0xFF});
            PutU32(b, static_cast<std::uint32_t>(text.size()));
            canonical = false;
        } else {
            b.push_back(static_cast<unsigned char>(text.size()));
        }
        for (char16_t c : text)
            PutWord(b, c);
        return canonical;
    }

    template <class T> bool PutRandomNumber(Bytes& b, const char* name) {
        const std::string field = name;
        std::int32_t value = Pick(-5, 100000);
        bool canonical = true;
        if (field == "id") {
            value = Pick(0, 7) == 0 ? Pick(1, 500) : 0;  // a table row's id is 0: others are dropped
            canonical = value == 0;
        } else if (field == "remind") {
            const std::int32_t flags[] = {0, 0, 1, 1, 2, -1};
            value = flags[Pick(0, 5)];
        } else if (field == "before") {
            value = Pick(-2, 9);
            if constexpr (std::is_same_v<T, TVisitDoctor>)
                canonical = value >= 0 && value <= 7;  // a visit reads any other lead time as 0
        }
        PutU32(b, static_cast<std::uint32_t>(value));
        return canonical;
    }

    static void PutWord(Bytes& b, std::uint16_t word) {
        b.push_back(static_cast<unsigned char>(word & 0xFF));
        b.push_back(static_cast<unsigned char>(word >> 8));
    }

    std::mt19937 rng_;
};

// The first text field of a record, to change a row by.
template <class T> std::u16string& FirstText(T& row) {
    std::u16string* text = nullptr;
    T::Fields(row, [&](const char*, auto& field) {
        if constexpr (std::is_same_v<std::decay_t<decltype(field)>, std::u16string>)
            if (!text)
                text = &field;
    });
    return *text;
}

}  // namespace

template <class T> class UnchangedRowsTest : public ::testing::Test {
protected:
    ScratchDevice device;
    const std::u16string path = GetDataFilePath(T::kFileName);
    const std::filesystem::path hostPath = device.Table(std::filesystem::path(std::u16string(T::kFileName)).string().c_str());

    // The file a write of the table makes, and the one encoding every row makes (a copy of a
    // table keeps no bytes from any read).
    std::pair<Bytes, Bytes> WrittenBothWays(const CRecordTable<T>& table) {
        EXPECT_TRUE(WriteTable(path, table));
        Bytes kept = ScratchDevice::ReadBytes(hostPath);
        const CRecordTable<T> copy(table);
        EXPECT_TRUE(WriteTable(path, copy));
        return {std::move(kept), ScratchDevice::ReadBytes(hostPath)};
    }
};

using RecordTypes = ::testing::Types<TMeasure, TMedicine, TDoctorType, TBloodPressure, TTemperatureType,
                                     TCheckTemperature, TDoctor, TTakeMedicine, TVisitDoctor>;
TYPED_TEST_SUITE(UnchangedRowsTest, RecordTypes);

TYPED_TEST(UnchangedRowsTest, OnlyRowsInTheStoredFormKeepTheirBytes) {
    using T = TypeParam;
    RandomTableFile random(7 + T::kKind);
    for (int round = 0; round < 40; ++round) {
        std::vector<bool> canonical;
        const Bytes file = random.template Make<T>(random.Pick(0, 20), canonical);
        ScratchDevice::WriteBytes(this->hostPath, file);
        CRecordTable<T> table;
        ReadTable(this->path, table);
        ASSERT_EQ(table.GetCount(), static_cast<int>(canonical.size()));
        bool all = true;
        for (int i = 0; i < table.GetCount(); ++i) {
            std::span<const unsigned char> bytes;
            EXPECT_EQ(table.UnchangedRun(i, bytes) > 0, canonical[static_cast<std::size_t>(i)])
                << "round " << round << ", row " << i;
            all = all && canonical[static_cast<std::size_t>(i)];
        }
        const auto [kept, encoded] = this->WrittenBothWays(table);
        EXPECT_EQ(kept, encoded) << "round " << round;
        if (all) {
            EXPECT_EQ(kept, file) << "round " << round << ": a table read in the stored form is written back as it was";
        }
    }
}

TYPED_TEST(UnchangedRowsTest, AnyChangesWriteWhatEncodingEveryRowWrites) {
    using T = TypeParam;
    RandomTableFile random(1000 + T::kKind);
    for (int round = 0; round < 150; ++round) {
        std::vector<bool> canonical;
        ScratchDevice::WriteBytes(this->hostPath, random.template Make<T>(random.Pick(0, 25), canonical));
        CRecordTable<T> table;
        ReadTable(this->path, table);
        const int changes = random.Pick(0, 6);
        for (int c = 0; c < changes; ++c) {
            const int count = table.GetCount();
            const int row = count > 0 ? random.Pick(0, count - 1) : 0;
            switch (random.Pick(0, 6)) {
            case 0:  // a field changed
                if (count > 0)
                    FirstText(table.GetAt(row)) += random.Text();
                break;
            case 1:  // taken for changing, then left as it was
                if (count > 0)
                    (void)table.GetAt(row);
                break;
            case 2: {  // another row's values put in
                if (count > 0)
                    table.GetAt(row) = std::as_const(table).GetAt(random.Pick(0, count - 1));
                break;
            }
            case 3: {
                T record;
                FirstText(record) = random.Text();
                table.Append(record);
                break;
            }
            case 4:
                if (count > 0)
                    table.Insert(row, std::as_const(table).GetAt(random.Pick(0, count - 1)));
                break;
            case 5:
                if (count > 0)
                    table.RemoveAt(row);
                break;
            case 6:  // what a load does to rows whose reminder is no longer pending
                if constexpr (std::is_same_v<T, TVisitDoctor> || std::is_same_v<T, TTakeMedicine>)
                    ClearRemindFlags(table);
                break;
            }
        }
        const auto [kept, encoded] = this->WrittenBothWays(table);
        ASSERT_EQ(kept, encoded) << "round " << round;
        const CRecordTable<T> moved(std::move(table));
        EXPECT_EQ(this->WrittenBothWays(moved).first, encoded) << "round " << round << ": a move keeps the bytes";
    }
}

class UnchangedRowsReferenceTest : public ::testing::Test {
protected:
    ScratchDevice device;
};

// A row taken for changing stays changed: a change made through the reference after a write
// still reaches the next write.
TEST_F(UnchangedRowsReferenceTest, ARowChangedAfterAWriteIsWrittenNextTime) {
    const std::u16string path = GetDataFilePath(TMeasure::kFileName);
    CRecordTable<TMeasure> table;
    for (const char16_t* name : {u"mg", u"ml", u"drops"}) {
        TMeasure measure;
        measure.name = name;
        table.Append(measure);
    }
    ASSERT_TRUE(WriteTable(path, table));
    CRecordTable<TMeasure> read;
    ReadTable(path, read);
    TMeasure& second = read.GetAt(1);
    ASSERT_TRUE(WriteTable(path, read));
    second.name = u"tablets";
    ASSERT_TRUE(WriteTable(path, read));
    CRecordTable<TMeasure> back;
    ReadTable(path, back);
    ASSERT_EQ(back.GetCount(), 3);
    EXPECT_EQ(std::as_const(back).GetAt(1).name, u"tablets");
    EXPECT_EQ(std::as_const(back).GetAt(2).name, u"drops");
}

// A long table's unchanged runs are written from the kept file where they lie, between the
// rows encoded again; the file is the one encoding every row gives.
TEST_F(UnchangedRowsReferenceTest, ALongTableWithChangesHereAndThere) {
    const std::u16string path = GetDataFilePath(TBloodPressure::kFileName);
    RandomTableFile random(42);
    {
        CRecordTable<TBloodPressure> written;
        for (int i = 0; i < 6000; ++i) {
            TBloodPressure reading;
            TBloodPressure::Fields(reading, [&](const char*, auto& field) {
                if constexpr (std::is_same_v<std::decay_t<decltype(field)>, std::u16string>)
                    field = random.Text();
            });
            written.Append(reading);
        }
        ASSERT_TRUE(WriteTable(path, written));
    }
    CRecordTable<TBloodPressure> table;
    ReadTable(path, table);
    ASSERT_EQ(table.GetCount(), 6000);
    std::span<const unsigned char> run;
    ASSERT_EQ(table.UnchangedRun(0, run), 6000) << "every row was read as a store writes it";
    for (int row : {0, 1, 2500, 2501, 4000, 5999})
        table.GetAt(row).notes = random.Text();
    table.RemoveAt(3000);
    table.Insert(10, std::as_const(table).GetAt(20));
    ASSERT_TRUE(WriteTable(path, table));
    const Bytes kept = ScratchDevice::ReadBytes(device.Table("BloodPressures.dat"));
    ASSERT_TRUE(WriteTable(path, CRecordTable<TBloodPressure>(table)));
    EXPECT_TRUE(kept == ScratchDevice::ReadBytes(device.Table("BloodPressures.dat")));
}

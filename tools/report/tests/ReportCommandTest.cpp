// The report as a person makes it: `vesta-tables report` over a sample diary, then a look
// at what it wrote.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "DiaryEntries.h"
#include "SampleDiary.h"
#include "ToolRunner.h"
#include "device/store/TableFile.h"

namespace fs = std::filesystem;

namespace {

const std::string kEnvironment = "LC_ALL= LC_TIME= LANG=en_US.UTF-8 TZ=Europe/Berlin HANDHELD_NOW=2026-02-28T18:00:00";

// The page objects of a PDF: "/Type /Page" but not "/Type /Pages".
int PdfPages(const std::string& pdf) {
    const std::regex page(R"(/Type\s*/Page[^s])");
    return static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

// How many pixels of the picture are close to a colour.
int PixelsNear(const QImage& image, QColor colour, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                     std::abs(c.blue() - colour.blue()) < 40;
        }
    return n;
}

// The report command as RunTool runs it, inside a shell that limits its address space (a
// generous bound, in KiB; none when the tests are built with AddressSanitizer, which maps
// terabytes of shadow memory) and its time (killed after that many seconds). A report that
// runs away is stopped and fails here instead of filling the machine.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

ToolResult RunBounded(const std::string& arguments, const std::string& environment, long kibibytes, int seconds) {
    const std::string limit = kAddressSanitizer ? "" : "ulimit -v " + std::to_string(kibibytes) + " && ";
    return RunTool("report " + arguments, "",
                   environment + " sh -c '" + limit + "exec timeout -s KILL " + std::to_string(seconds) +
                       " \"$0\" \"$@\"'");
}

// The text of a PDF as a reader sees it, in reading order (poppler's pdftotext), with every
// run of blanks as one space.
std::string PdfText(const fs::path& pdf) {
    const fs::path file = fs::path(pdf).replace_extension(".txt");
    if (std::system(("pdftotext -enc UTF-8 '" + pdf.string() + "' '" + file.string() + "'").c_str()) != 0)
        return {};
    return std::regex_replace(FileBytes(file), std::regex("[ \t]+"), " ");
}

class ReportCommandTest : public ToolFolderTest {
protected:
    ReportCommandTest() : ToolFolderTest("vesta-report") {}

    void SetUp() override {
        ToolFolderTest::SetUp();
        setenv("LC_ALL", "", 1);
        setenv("LC_TIME", "", 1);
        setenv("LANG", "en_US.UTF-8", 1);
        WriteSampleDiary(dir_ / "device");
    }
};

}  // namespace

TEST_F(ReportCommandTest, ASampleDiaryMakesAReportWithPicturesOfItsPages) {
    const fs::path pdf = dir_ / "report.pdf";
    const ToolResult r = RunTool("report --from 2026-02-01 --to 2026-02-28 --png -o " + pdf.string() + " " +
                                     (dir_ / "device").string(),
                                 "", kEnvironment);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string bytes = FileBytes(pdf);
    ASSERT_EQ(bytes.rfind("%PDF-", 0), 0u);
    EXPECT_EQ(PdfPages(bytes), 3);
    EXPECT_NE(r.err.find("(3 pages)"), std::string::npos) << r.err;
    EXPECT_NE(bytes.find("/MediaBox [0 0 595"), std::string::npos) << "an A4 page";

    for (int page = 1; page <= 3; ++page)
        EXPECT_TRUE(fs::exists(dir_ / ("report-" + std::to_string(page) + ".png"))) << page;
    EXPECT_FALSE(fs::exists(dir_ / "report-4.png"));
    const QImage first((dir_ / "report-1.png").string().c_str());
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(1240, 1754));
    // The systolic and diastolic curves, and the bands behind them, are on the first page.
    const QRect charts(0, first.height() / 4, first.width(), first.height() * 3 / 4 - 1);
    EXPECT_GT(PixelsNear(first, QColor(0xc0, 0x39, 0x2b), charts), 500) << "systolic";
    EXPECT_GT(PixelsNear(first, QColor(0x24, 0x71, 0xa3), charts), 500) << "diastolic";
    EXPECT_GT(PixelsNear(first, QColor(0xfb, 0xe4, 0xe1), charts), 5000) << "high band";
    EXPECT_GT(PixelsNear(first, QColor(0xe3, 0xf4, 0xe4), charts), 5000) << "normal band";
    // Text on every page: the header and the page number.
    for (int page = 1; page <= 3; ++page) {
        const QImage image((dir_ / ("report-" + std::to_string(page) + ".png")).string().c_str());
        EXPECT_GT(PixelsNear(image, QColor(0x22, 0x22, 0x22), QRect(0, 0, image.width(), 120)), 300) << page;
        EXPECT_GT(PixelsNear(image, QColor(0x6b, 0x6b, 0x6b), QRect(0, image.height() - 90, image.width(), 90)), 50)
            << page;
    }
    if (const char* keep = std::getenv("VESTA_REPORT_SAMPLE_OUT"))
        for (const auto& entry : fs::directory_iterator(dir_))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), fs::path(keep) / entry.path().filename(), fs::copy_options::overwrite_existing);
}

TEST_F(ReportCommandTest, TheDeviceFolderMayBeTheRootTheProgramFolderOrTheDefault) {
    const fs::path root = dir_ / "device";
    const std::string period = "--from 2026-02-01 --to 2026-02-28 -o ";
    for (const std::string& folder : {root.string(), (root / "Program Files" / "Heronway").string(), std::string()}) {
        const fs::path pdf = dir_ / "r.pdf";
        fs::remove(pdf);
        const ToolResult r = RunTool("report " + period + pdf.string() + " '" + folder + "'", "",
                                     kEnvironment + " HANDHELD_ROOT=" + root.string());
        EXPECT_EQ(r.status, 0) << folder << ": " << r.err;
        EXPECT_EQ(PdfPages(FileBytes(pdf)), 3) << folder;
    }
}

TEST_F(ReportCommandTest, AnEmptyPeriodStillMakesOnePage) {
    const fs::path pdf = dir_ / "empty.pdf";
    const ToolResult r = RunTool("report --from 2025-06-01 --to 2025-06-30 -o " + pdf.string() + " " +
                                     (dir_ / "device").string(),
                                 "", kEnvironment);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(PdfPages(FileBytes(pdf)), 1);
}

TEST_F(ReportCommandTest, MistakesAreNamedAndWriteNothing) {
    const std::string device = (dir_ / "device").string();
    const std::string pdf = (dir_ / "bad.pdf").string();
    struct Case { std::string arguments; int status; const char* message; };
    const Case cases[] = {
        {"report " + device, 2, "-o FILE.pdf"},
        {"report --from 2026-02-30 -o " + pdf + " " + device, 2, "--from wants a date"},
        {"report --from 2026-03-01 --to 2026-02-01 -o " + pdf + " " + device, 2, "ends"},
        {"report --colour -o " + pdf + " " + device, 2, "no option --colour"},
        {"report -o " + pdf + " " + (dir_ / "nowhere").string(), 1, "holds no diary"},
        {"report -o " + pdf + " " + device + " " + device, 2, "one too many"},
        {"report -o " + (dir_ / "missing" / "r.pdf").string() + " " + device, 1, "cannot write"},
    };
    for (const Case& c : cases) {
        const ToolResult r = RunTool(c.arguments, "", kEnvironment);
        EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.arguments << "\n" << r.err;
        EXPECT_FALSE(fs::exists(pdf)) << c.arguments;
    }
}

// Pressures of 2147483647 and -2147483648, temperatures of 1e308 and 1e999, "NaN" for numbers
// and notes of 40 000 characters: the report still ends, well inside its bounds, and names
// the values it did not draw (the model's tests check which).
TEST_F(ReportCommandTest, AWildDiaryStillGivesAReportInBoundedTimeAndMemory) {
    const fs::path device = dir_ / "wild";
    WriteWildDiary(device);
    const fs::path pdf = dir_ / "wild.pdf";
    const ToolResult r = RunBounded("--from 2026-02-01 --to 2026-02-28 --png -o " + pdf.string() + " " + device.string(),
                                    kEnvironment, 4L * 1024 * 1024, 300);
    ASSERT_EQ(r.status, 0) << "stopped by its bounds, or failed: " << r.err;
    const std::string bytes = FileBytes(pdf);
    ASSERT_EQ(bytes.rfind("%PDF-", 0), 0u);
    EXPECT_GE(PdfPages(bytes), 2);
    EXPECT_TRUE(fs::exists(dir_ / "wild-1.png"));
    // The values no chart shows are named under the charts with their moments.
    const std::string text = PdfText(pdf);
    for (const char* named : {"Values not drawn", "2/2/2026 8:00 AM systolic 2,147,483,647 mmHg",
                              "2/3/2026 8:00 AM diastolic -2,147,483,648 mmHg", "2/2/2026 8:00 PM temperature 1E+308",
                              "2/5/2026 8:00 PM temperature inf", "11 values outside what the entry screens accept"})
        EXPECT_NE(text.find(named), std::string::npos) << named << "\n" << text.substr(0, 3000);
}

// Counts read as English does, a medication with no measure has a bare number, and a visit
// later today is still planned.
TEST_F(ReportCommandTest, CountsMeasuresAndTodaysVisitsReadNaturally) {
    const fs::path device = dir_ / "today";
    fs::create_directories(device / "Program Files" / "Heronway");
    setenv("HANDHELD_ROOT", device.c_str(), 1);
    auto at = [](int day, int hour) { return DateTime::FromParts(2026, 2, day, hour, 0, 0); };
    CRecordTable<TMedicine> medicines;
    TMedicine tablets;
    tablets.name = u"Ramipril";
    tablets.measure = u"tablets";
    medicines.Append(tablets);
    CRecordTable<TTakeMedicine> intakes;
    intakes.Append(StoredIntake(at(27, 8), u"Ramipril", 1.0, 0, 0));
    intakes.Append(StoredIntake(at(28, 8), u"Ramipril", 0.5, 0, 0));
    intakes.Append(StoredIntake(at(28, 9), u"Vitamin D", 28.0, 0, 0));  // no such medication: no measure
    CRecordTable<TVisitDoctor> visits;
    for (const auto& [hour, doctor] : {std::pair{9, u"Dr. Morning"}, std::pair{19, u"Dr. Evening"}}) {
        TVisitDoctor v;
        v.date = at(28, hour);
        v.doctor = doctor;
        visits.Append(v);
    }
    ASSERT_TRUE(WriteTable(u"\\Program Files\\Heronway\\Medicines.dat", medicines));
    ASSERT_TRUE(WriteTable(u"\\Program Files\\Heronway\\TakeMedicines.dat", intakes));
    ASSERT_TRUE(WriteTable(u"\\Program Files\\Heronway\\VisitDoctors.dat", visits));

    const fs::path pdf = dir_ / "today.pdf";
    const ToolResult r = RunTool("report -o " + pdf.string() + " " + device.string(), "", kEnvironment);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = PdfText(pdf);
    for (const char* line : {"3 medication intakes and 1 doctor visit in this period.", "Ramipril: 2 intakes, 1.5 tablets in all",
                             "Vitamin D: 1 intake, 28 in all", "Next planned visit: 2/28/2026 7:00 PM, Dr. Evening."})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    const std::size_t happened = text.find("Doctor visits in this period"), planned = text.find("Next planned visits");
    ASSERT_NE(happened, std::string::npos) << text;
    ASSERT_NE(planned, std::string::npos) << text;
    const std::string inPeriod = text.substr(happened, planned - happened), next = text.substr(planned);
    EXPECT_NE(inPeriod.find("Dr. Morning"), std::string::npos) << inPeriod;
    EXPECT_EQ(inPeriod.find("Dr. Evening"), std::string::npos) << inPeriod;
    EXPECT_NE(next.find("Dr. Evening"), std::string::npos) << next;
    EXPECT_EQ(next.find("Dr. Morning"), std::string::npos) << next;
}

/*
 * Turns the laid-out report into a PDF and, if asked, PNG pictures, and runs the `report` command.
 * RunReportCommand parses its arguments, settles the period and the program folder, and builds the
 * content from the diary. It then starts an offscreen QGuiApplication before calling WriteReport,
 * which needs one. WriteReport paints every page once into the PDF and then, if pictures are
 * wanted, paints each page again into its own image, with the same ReportPages painting both.
 */
#include "ReportWriter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "Diary.h"
#include "ReportPages.h"

namespace fs = std::filesystem;

namespace {

// Points to pixels. 150/72 ≈ 2.083, so an A4 page of 595.28 × 841.89 points becomes
// lround(1240.17) × lround(1753.94) = 1240 × 1754 pixels.
constexpr double kPictureScale = 150.0 / 72.0;  // PNG pages at 150 dots per inch
// 72 dots per inch / 0.0254 m ≈ 2834.6, rounded to 2835.
constexpr int kPointsPerMeter = 2835;          // 72 dots per inch: a point is a pixel

QString Q(const std::string& text) { return QString::fromStdString(text); }

// For "out/report.pdf" and page 2 this gives "out/report-2.png". Any other extension stays, so
// "out.doc" gives "out.doc-2.png", and "report" with no extension gives "report-2.png".
std::string PicturePath(const std::string& pdfPath, int page) {
    fs::path base(pdfPath);
    if (base.extension() == ".pdf" || base.extension() == ".PDF")
        base.replace_extension();
    return base.string() + "-" + std::to_string(page) + ".png";
}

}  // namespace

bool WriteReport(const ReportContent& content, const std::string& pdfPath, bool pictures, ReportFiles& files,
                 std::string& error) {
    QPdfWriter writer(Q(pdfPath));
    // One device unit per point, the unit ReportPages paints in, with zero margins below so (0, 0)
    // is the page's top left corner.
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer.setTitle(QStringLiteral("Health diary: report for the doctor"));
    writer.setCreator(QStringLiteral("vesta-tables"));

    const ReportPages pages(content);
    QPainter painter;
    if (!painter.begin(&writer))
        return error = "cannot write " + pdfPath, false;
    for (int page = 0; page < pages.PageCount(); ++page) {
        // The writer already holds a first page, so only the later pages call newPage.
        if (page > 0)
            writer.newPage();
        pages.Paint(painter, page);
    }
    // end() is checked because a failed PDF may only show itself when the painter finishes.
    if (!painter.end())
        return error = "cannot write " + pdfPath, false;
    // Set once the PDF is complete, so it stays set even when a picture fails later.
    files.pages = pages.PageCount();

    if (!pictures)
        return true;
    for (int page = 0; page < pages.PageCount(); ++page) {
        // A fresh image for each page, filled white below because RGB32 has no transparency and
        // starts with undefined pixels.
        QImage image(static_cast<int>(std::lround(kPageWidth * kPictureScale)),
                     static_cast<int>(std::lround(kPageHeight * kPictureScale)), QImage::Format_RGB32);
        image.setDotsPerMeterX(kPointsPerMeter);
        image.setDotsPerMeterY(kPointsPerMeter);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // Painting stays in points while the pixels come out at 150 dots per inch.
        p.scale(kPictureScale, kPictureScale);
        pages.Paint(p, page);
        p.end();
        // The painter measured with 72 dots per inch; the picture says what it really has.
        image.setDotsPerMeterX(static_cast<int>(std::lround(kPointsPerMeter * kPictureScale)));
        image.setDotsPerMeterY(static_cast<int>(std::lround(kPointsPerMeter * kPictureScale)));
        const std::string path = PicturePath(pdfPath, page + 1);
        // A failed save stops at that page; the pictures already saved remain listed in files.
        if (!image.save(Q(path), "PNG"))
            return error = "cannot write " + path, false;
        files.pictures.push_back(path);
    }
    return true;
}

namespace {

// Usage mistakes end with status 2; failures while running end with 1 in RunReportCommand.
int UsageError(const std::string& message) {
    std::cerr << "vesta-tables: " << message << "\n"
              << "usage: vesta-tables report [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--png] -o FILE.pdf [DEVICE-FOLDER]\n"
              << "Try 'vesta-tables --help' for more.\n";
    return 2;
}

}  // namespace

int RunReportCommand(int argc, char** argv) {
    std::string from, to, output, folderArgument;
    bool pictures = false;
    // argv holds only the arguments after the command name, so every entry is looked at, starting
    // from 0.
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--png") {
            pictures = true;
        } else if (arg == "--from" || arg == "--to" || arg == "-o" || arg == "--output") {
            if (i + 1 >= argc)
                return UsageError(arg + " wants a value");
            (arg == "--from" ? from : arg == "--to" ? to : output) = argv[++i];
        } else if (arg.rfind("-", 0) == 0) {
            return UsageError("report has no option " + arg);
        } else if (folderArgument.empty()) {
            folderArgument = arg;
        } else {
            return UsageError("report takes one device folder; \"" + arg + "\" is one too many");
        }
    }
    if (output.empty())
        return UsageError("report wants -o FILE.pdf, the file to write");

    // Today as a whole day number; floor drops the time of day.
    const int today = static_cast<int>(std::floor(DateTime::Now().days));
    ReportPeriod period;
    std::string error;
    if (!MakePeriod(from, to, today, period, error))
        return UsageError(error);
    fs::path folder;
    if (!FindProgramFolder(folderArgument, folder, error)) {
        std::cerr << "vesta-tables: " << error << "\n";
        return 1;
    }
    const ReportContent content = BuildReportContent(ReadDiary(folder), period, DateTime::Now());

    // A report needs fonts but no screen.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt keeps referring to argc and argv while the application lives, so they are locals that
    // outlive it, and the name is a writable array.
    int qtArgc = 1;
    char name[] = "vesta-tables";
    char* qtArgv[] = {name, nullptr};
    QGuiApplication application(qtArgc, qtArgv);

    ReportFiles files;
    if (!WriteReport(content, output, pictures, files, error)) {
        std::cerr << "vesta-tables: " << error << "\n";
        return 1;
    }
    std::cerr << "vesta-tables: wrote " << output << " (" << files.pages << (files.pages == 1 ? " page" : " pages")
              << ")";
    for (const std::string& picture : files.pictures)
        std::cerr << ", " << picture;
    std::cerr << "\n";
    return 0;
}

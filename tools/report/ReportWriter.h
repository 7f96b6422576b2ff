#pragma once
// Writes the doctor's report as a PDF and, when asked, a PNG picture of each page.

#include <string>
#include <vector>

#include "ReportModel.h"

struct ReportFiles {
    int pages = 0;
    std::vector<std::string> pictures;  // FILE-1.png, FILE-2.png, ...
};

// Needs a QGuiApplication. The pictures go beside the PDF, named after it without ".pdf".
// False with a message when a file could not be written.
bool WriteReport(const ReportContent& content, const std::string& pdfPath, bool pictures, ReportFiles& files,
                 std::string& error);

// The command `vesta-tables report`: arguments after the command name. Prints its own
// messages; returns the exit status.
int RunReportCommand(int argc, char** argv);

#pragma once
// The doctor's report laid out on A4 pages and painted with QPainter, in points (1/72 inch)
// from the page's top left corner. The same painting serves the PDF and the PNG pictures.

#include <vector>

#include "PageFlow.h"
#include "ReportModel.h"

class QPainter;

inline constexpr double kPageWidth = 595.28;   // A4 in points
inline constexpr double kPageHeight = 841.89;

class ReportPages {
public:
    // Lays the content out; the content must outlive the pages.
    explicit ReportPages(const ReportContent& content);
    ~ReportPages();

    int PageCount() const;
    // Paints one page (0-based) with the painter's coordinates in points.
    void Paint(QPainter& painter, int page) const;

private:
    const ReportContent& content_;
    std::vector<PlacedPage> pages_;
};

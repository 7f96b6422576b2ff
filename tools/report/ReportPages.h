#pragma once
// The doctor's report laid out on A4 pages and painted with QPainter, in points (1/72 inch)
// from the page's top left corner. The same painting serves the PDF and the PNG pictures.

#include <functional>
#include <memory>
#include <vector>

#include "ReportModel.h"

class QPainter;
class QPaintDevice;
class QRectF;

inline constexpr double kPageWidth = 595.28;   // A4 in points
inline constexpr double kPageHeight = 841.89;

class ReportPages {
public:
    // Lays the content out; `device` gives the metrics of the fonts (72 dots per inch).
    ReportPages(const ReportContent& content, QPaintDevice& device);
    ~ReportPages();

    int PageCount() const;
    // Paints one page (0-based) with the painter's coordinates in points.
    void Paint(QPainter& painter, int page) const;

    struct Block;   // a piece of the report that stays whole on one page
    struct Placed;  // a block and where it goes on its page

private:
    void Flow(std::vector<Block> blocks);

    const ReportContent& content_;
    std::vector<std::vector<Placed>> pages_;
};

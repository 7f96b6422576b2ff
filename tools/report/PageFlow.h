#pragma once
// Pieces of a document laid one under the other onto pages: a piece that does not fit on
// what is left of a page goes to the next one, whole.

#include <QRectF>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

struct PageBlock {
    double height = 0;
    std::function<void(QPainter&, const QRectF&)> paint;
    bool keepWithNext = false;                      // a heading stays on the page of what it heads
    std::shared_ptr<const PageBlock> repeatHeader;  // a table row that starts a page brings this first
};

struct PlacedBlock {
    std::shared_ptr<const PageBlock> block;
    QRectF rect;
};
using PlacedPage = std::vector<PlacedBlock>;

// Places the blocks in order between `top` and `bottom` of each page, `left` and `width`
// across. A block taller than a page gets a page of its own. There is always one page.
std::vector<PlacedPage> FlowBlocks(const std::vector<PageBlock>& blocks, double left, double width, double top,
                                   double bottom);

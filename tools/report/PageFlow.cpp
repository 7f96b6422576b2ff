/*
 * Places blocks in order, keeping y as the next free height on the current page. A new page starts
 * when a block, together with every block chained to it by keepWithNext, would run past bottom.
 */
#include "PageFlow.h"

std::vector<PlacedPage> FlowBlocks(const std::vector<PageBlock>& blocks, double left, double width, double top,
                                   double bottom) {
    // Each block is copied once into a shared pointer, so placed blocks and repeated headers are
    // held the same way as the blocks they came from.
    std::vector<std::shared_ptr<const PageBlock>> all;
    for (const PageBlock& b : blocks)
        all.push_back(std::make_shared<const PageBlock>(b));
    std::vector<PlacedPage> pages(1);
    double y = top;
    auto place = [&](const std::shared_ptr<const PageBlock>& b) {
        pages.back().push_back({b, QRectF(left, y, width, b->height)});
        y += b->height;
    };
    for (std::size_t i = 0; i < all.size(); ++i) {
        // A heading, and a table's column titles, go with what follows them.
        double need = all[i]->height;
        for (std::size_t j = i; j + 1 < all.size() && all[j]->keepWithNext; ++j)
            need += all[j + 1]->height;
        // The y > top test means a block that does not fit even on an empty page is still placed,
        // alone, instead of starting an endless run of new pages. After a break, the block's
        // repeatHeader is placed first.
        if (y + need > bottom && y > top) {
            pages.emplace_back();
            y = top;
            if (all[i]->repeatHeader)
                place(all[i]->repeatHeader);
        }
        place(all[i]);
    }
    return pages;
}

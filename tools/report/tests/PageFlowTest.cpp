// How the report's pieces fall onto pages.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PageFlow.h"

namespace {

// Pages are 100 high from top 0; each block is named by its height, tagged for checking.
struct Piece {
    // In page units, where a page is 100 high.
    double height;
    bool keepWithNext = false;
    bool tableRow = false;
};

// The pages as text: one line per page, each block as its height (the repeated header as "H").
std::vector<std::string> Flow(const std::vector<Piece>& pieces) {
    // One header shared by every table row; a placed header is recognised by pointer identity
    // below.
    auto header = std::make_shared<PageBlock>();
    header->height = 5;
    std::vector<PageBlock> blocks;
    for (const Piece& piece : pieces) {
        PageBlock b;
        b.height = piece.height;
        b.keepWithNext = piece.keepWithNext;
        if (piece.tableRow)
            b.repeatHeader = header;
        blocks.push_back(b);
    }
    std::vector<std::string> pages;
    double expectedTop = 0;
    // Blocks are placed at left 10, width 50, on pages from top 0 to 100.
    for (const PlacedPage& page : FlowBlocks(blocks, 10, 50, 0, 100)) {
        std::string line;
        // Each page starts again at its top.
        expectedTop = 0;
        for (const PlacedBlock& placed : page) {
            EXPECT_EQ(placed.rect.top(), expectedTop) << "blocks follow each other without gaps";
            EXPECT_EQ(placed.rect.left(), 10);
            EXPECT_EQ(placed.rect.width(), 50);
            // The next block must start exactly where this one ends.
            expectedTop += placed.block->height;
            line += (line.empty() ? "" : " ") + (placed.block == header ? std::string("H")
                                                                        : std::to_string(int(placed.block->height)));
        }
        pages.push_back(line);
    }
    return pages;
}

using Pages = std::vector<std::string>;

}  // namespace

TEST(PageFlowTest, BlocksFallOntoPagesWhole) {
    struct Case { const char* what; std::vector<Piece> pieces; Pages pages; };
    // Worked case: 40 + 50 = 90 leaves 10, too little for 20, so 20 starts page two. With a
    // heading, 80 + 10 + 30 = 120 exceeds 100, so the 10 moves with the 30. For rows, 10 + 5 + 40
    // + 40 = 95 leaves no room for the third 40, which starts a new page after the 5-high header.
    const Case cases[] = {
        {"nothing at all still makes a page", {}, {""}},
        {"what fits stays on one page", {{40}, {60}}, {"40 60"}},
        {"a block that does not fit goes on whole", {{40}, {50}, {20}}, {"40 50", "20"}},
        {"a heading goes with what it heads", {{80}, {10, true}, {30}}, {"80", "10 30"}},
        {"a heading and column titles go with the first row",
         {{70}, {10, true}, {5, true}, {20, false, true}}, {"70", "10 5 20"}},
        {"table rows on a new page bring the column titles",
         {{10, true}, {5, true}, {40, false, true}, {40, false, true}, {40, false, true}}, {"10 5 40 40", "H 40"}},
        {"a block taller than a page gets a page of its own", {{30}, {150}, {30}}, {"30", "150", "30"}},
        {"a block taller than a page leaves its heading behind", {{50, true}, {150}}, {"50", "150"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Flow(c.pieces), c.pages) << c.what;
}

// The chart's four mouse cursors, 32 x 32 in two colours.
// "#" black, "." white, " " transparent.
#include "resources/cursors.h"

#include <cstring>

namespace plotvane {
namespace {

// One compiled-in cursor: a 32 by 32 grid of characters that LoadCursorA reads one character per
// pixel, with its hotspot given in pixels from the top-left corner.
struct CursorPicture {
    const char* Name;
    // Column and row of the hotspot within the grid, copied unchanged into the image; every entry
    // below keeps both inside 0..31.
    int HotX, HotY;
    // Each row must hold at least 32 characters, since LoadCursorA reads columns 0 through 31 of
    // every row without checking its length.
    const char* Rows[32];
};

// Searched in order by LoadCursorA; RegisterChartCursors asks for these four names, so renaming an
// entry without changing that list leaves its cursor number unset.
constexpr CursorPicture kCursors[] = {
    // open hand, the index finger pointing up; hotspot at the fingertip
    {"CURHAND", 12, 3, {
        "                                ",
        "                                ",
        "          #####                 ",
        "          #...#                 ",
        "          #...#                 ",
        "          #...#                 ",
        "          #...#                 ",
        "          #...####              ",
        "          #...#..####           ",
        "          #...#..#..####        ",
        "          #...#..#..#..#        ",
        "     ######...#..#..#..#        ",
        "     #........#..#..#..#        ",
        "     #........#..#..#..#        ",
        "     #..............#..#        ",
        "     #.................#        ",
        "     ###...............#        ",
        "       #...............#        ",
        "       #...............#        ",
        "       ####............#        ",
        "          #............#        ",
        "          #............#        ",
        "          #............#        ",
        "          ##..........##        ",
        "           #..........#         ",
        "           #..........#         ",
        "           ############         ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
    }},
    // zoom window: rectangle, cross and arrow at the top-left corner, handle bottom right
    {"CURZOOMW", 7, 9, {
        "                                ",
        "                                ",
        "#                               ",
        " #                              ",
        "  #                             ",
        "   #  #                         ",
        "    # #                         ",
        "     ###                        ",
        "   #####                        ",
        "     #######################    ",
        "       #...................#    ",
        "       #...................#    ",
        "       #...................#    ",
        "       #...................#    ",
        "       #...................#    ",
        "       #...................#    ",
        "       #...................#    ",
        "       #...................#    ",
        "       #...................#    ",
        "       #...................#    ",
        "       #...................#    ",
        "       #...................#    ",
        "       #...................#    ",
        "       #...................#    ",
        "       #...................#    ",
        "       #...................#    ",
        "       #..................####  ",
        "       ####################..#  ",
        "                          #..#  ",
        "                          ####  ",
        "                                ",
        "                                ",
    }},
    // zoom drag: four arrows out of a small square; hotspot in the centre
    {"CURZOOMD", 15, 15, {
        "                                ",
        "                                ",
        "                                ",
        "   #####               #####    ",
        "   ##                     ##    ",
        "   # #                   # #    ",
        "   #  #                 #  #    ",
        "   #   #               #   #    ",
        "        #             #         ",
        "         #           #          ",
        "          #         #           ",
        "           #       #            ",
        "            #######             ",
        "            #.....#             ",
        "            #.....#             ",
        "            #.....#             ",
        "            #.....#             ",
        "            #.....#             ",
        "            #######             ",
        "           #       #            ",
        "          #         #           ",
        "         #           #          ",
        "        #             #         ",
        "   #   #               #   #    ",
        "   #  #                 #  #    ",
        "   # #                   # #    ",
        "   ##                     ##    ",
        "   #####               #####    ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
    }},
    // zoom window with plus and minus marks
    {"CURZOOMP", 7, 8, {
        "                                ",
        "                                ",
        "#                               ",
        " #                              ",
        "  #                             ",
        "   #  #                         ",
        "    # #                         ",
        "     ###                        ",
        "   #####                        ",
        "     #######################    ",
        "       #...................#    ",
        "       #...................#    ",
        "       #...................#    ",
        "       #...................#    ",
        "       #.....#.............#    ",
        "       #.....#.............#    ",
        "       #...#####...........#    ",
        "       #.....#.............#    ",
        "       #.....#.............#    ",
        "       #...................#    ",
        "       #...................#    ",
        "       #...........#####...#    ",
        "       #...................#    ",
        "       #...................#    ",
        "       #...................#    ",
        "       #...................#    ",
        "       #..................####  ",
        "       ####################..#  ",
        "                          #..#  ",
        "                          ####  ",
        "                                ",
        "                                ",
    }},
};

}  // namespace

// Finds the picture whose name matches exactly, comparing characters and case, and expands its
// grid into the two masks; if names repeat, the first entry wins, and an unknown name gives an
// empty optional.
std::optional<TCursorImage> LoadCursorA(std::string_view name) {
    for (const CursorPicture& c : kCursors) {
        if (name != c.Name) continue;
        TCursorImage img;
        img.Width = img.Height = 32;
        img.HotX = c.HotX;
        img.HotY = c.HotY;
        // Start fully transparent: every pixel keeps the screen (and 1, xor 0) until its character
        // says otherwise.
        img.AndMask.assign(32 * 32, 1);
        img.XorMask.assign(32 * 32, 0);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Rows run top to bottom, so y grows downward, as HotY does.
                const char p = c.Rows[y][x];
                // Row-major index: the pixel at column 10 of row 3 lands at 3 * 32 + 10 = 106.
                const std::size_t i = std::size_t(y) * 32 + std::size_t(x);
                // The platform's masks: and 1 keeps the screen, xor 1 lights the pixel.
                if (p != ' ') img.AndMask[i] = 0;
                // Together the masks give three results: ' ' is and 1, xor 0 (screen unchanged);
                // '#' is and 0, xor 0 (black); '.' is and 0, xor 1 (white). Any other character
                // comes out like '#'.
                if (p == '.') img.XorMask[i] = 1;
            }
        return img;
    }
    // Reached only when no entry carries the requested name.
    return std::nullopt;
}

// Installs the pictures under the screen's cursor numbers crHand through crZoomPosition; a name
// that LoadCursorA does not find leaves its number untouched by this call.
void RegisterChartCursors() {
    static const char* const names[] = {"CURHAND", "CURZOOMW", "CURZOOMD", "CURZOOMP"};
    // crHand + i maps position to number: i = 2, "CURZOOMD", goes to 1 + 2 = 3, which is
    // crZoomDrag, so the names must keep the order of the header's constants; the bound 4 is the
    // list's length.
    for (int i = 0; i < 4; ++i)
        if (auto img = LoadCursorA(names[i])) Screen().SetCursors(crHand + i, std::move(*img));
}

}  // namespace plotvane

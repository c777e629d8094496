#include "framework/drawn_area.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nolu::framework {
namespace {

// Pictures as text: '#' opaque, '+' alpha 128, '-' alpha 127, '.' transparent.
struct Picture {
  explicit Picture(const std::vector<std::string>& lines)
      : width(static_cast<int>(lines.at(0).size())), height(static_cast<int>(lines.size())) {
    words.reserve(static_cast<std::size_t>(width * height));
    for (const std::string& line : lines) {
      for (char c : line) {
        const std::uint32_t alpha = c == '#' ? 255 : c == '+' ? 128 : c == '-' ? 127 : 0;
        words.push_back(alpha << 24 | 0x00102030);
      }
    }
  }
  AlphaPixels pixels() const {
    return {reinterpret_cast<const std::uint8_t*>(words.data()), 4 * static_cast<std::size_t>(width), width,
            height};
  }
  PhysicalRect all() const { return {0, 0, width, height}; }
  int width, height;
  std::vector<std::uint32_t> words;
};

DrawnArea read_all(const Picture& picture) {
  DrawnArea area;
  reset_drawn_area(area, picture.width, picture.height);
  read_drawn_pixels(area, picture.pixels(), picture.all());
  return area;
}

TEST(DrawnArea, rectangles_cover_exactly_the_pixels_at_least_half_opaque) {
  struct Case {
    const char* what;
    std::vector<std::string> picture;
    std::vector<PhysicalRect> rectangles;
  };
  const std::vector<Case> cases{
      {"nothing drawn", {"....", "...."}, {}},
      {"alpha 127 is not drawn, 128 is", {"-+-+", "...."}, {{1, 0, 1, 1}, {3, 0, 1, 1}}},
      {"a card: rows alike share their rectangle",
       {"......", ".####.", ".####.", ".####.", "......"},
       {{1, 1, 4, 3}}},
      {"rounded corners: a band for each run of rows drawn alike",
       {".##.", "####", "####", ".##."},
       {{1, 0, 2, 1}, {0, 1, 4, 2}, {1, 3, 2, 1}}},
      {"two pieces in one band", {"#..#", "#..#"}, {{0, 0, 1, 2}, {3, 0, 1, 2}}},
      {"whole", {"##", "##"}, {{0, 0, 2, 2}}},
      // Long rows are read eight pixels at a time: changes inside, at and across those steps.
      {"long rows",
       {"................########.......+-...................",
        "#######.#################################.........##",
        "........................................-----------+"},
       {{16, 0, 8, 1}, {31, 0, 1, 1}, {0, 1, 7, 1}, {8, 1, 33, 1}, {50, 1, 2, 1}, {51, 2, 1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(drawn_rectangles(read_all(Picture(c.picture))), c.rectangles);
  }
}

TEST(DrawnArea, a_part_read_again_keeps_the_rest_of_its_rows) {
  DrawnArea area = read_all(Picture({"##########", "##########"}));
  // The middle of the first row is cleared: the row splits.
  const Picture cleared({"###....###", "##########"});
  read_drawn_pixels(area, cleared.pixels(), {3, 0, 4, 1});
  EXPECT_EQ(area.rows[0], (std::vector<DrawnRun>{{0, 3}, {7, 10}}));
  EXPECT_EQ(area.rows[1], (std::vector<DrawnRun>{{0, 10}}));
  // Drawn again: the pieces join into one run.
  const Picture full({"##########", "##########"});
  read_drawn_pixels(area, full.pixels(), {2, 0, 6, 2});
  EXPECT_EQ(area.rows[0], (std::vector<DrawnRun>{{0, 10}}));
  // Pixels outside the part read are not looked at, whatever they hold now.
  const Picture elsewhere({"#.........", ".........."});
  read_drawn_pixels(area, elsewhere.pixels(), {0, 0, 1, 1});
  EXPECT_EQ(drawn_rectangles(area), (std::vector<PhysicalRect>{{0, 0, 10, 2}}));
}

TEST(DrawnArea, reads_are_clipped_to_the_area_and_the_pixels) {
  const Picture picture({"####", "####"});
  DrawnArea area;
  reset_drawn_area(area, 6, 3);  // larger than the pixels: the rest stays undrawn
  read_drawn_pixels(area, picture.pixels(), {-5, -5, 100, 100});
  EXPECT_EQ(drawn_rectangles(area), (std::vector<PhysicalRect>{{0, 0, 4, 2}}));
  reset_drawn_area(area, 2, 1);  // smaller: nothing beyond it is read
  read_drawn_pixels(area, picture.pixels(), picture.all());
  EXPECT_EQ(drawn_rectangles(area), (std::vector<PhysicalRect>{{0, 0, 2, 1}}));
  read_drawn_pixels(area, AlphaPixels{}, picture.all());  // no pixels: nothing changes
  EXPECT_EQ(drawn_rectangles(area), (std::vector<PhysicalRect>{{0, 0, 2, 1}}));
}

}  // namespace
}  // namespace nolu::framework

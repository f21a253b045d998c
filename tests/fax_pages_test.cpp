// fax/fax-pages, the renderer every BITFAX sends: where the text's lines
// land on the rendered pages, read from the pages' pixels. A page of 66 lines
// of "X" shows where each of a page's text rows lies; a rendered page is then
// described by the rows that carry ink.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace telvo::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kRenderer = std::string(TELVO_DEMO_DIR) + "/../fax/fax-pages";
constexpr int kLinesPerPage = 66;

// For each pixel row of a page, whether any pixel in it is black.
std::vector<bool> InkedPixelRows(const std::string& pbm) {
  std::istringstream in(pbm);
  std::string magic;
  int width = 0;
  int height = 0;
  in >> magic >> width >> height;
  in.get();  // the single blank before the bits
  if (magic != "P4" || width <= 0 || height <= 0) return {};
  const std::size_t row_bytes = (width + 7) / 8;
  std::vector<bool> inked(height, false);
  std::string row(row_bytes, '\0');
  for (int y = 0; y < height && in.read(row.data(), row_bytes); ++y) {
    for (char byte : row) inked[y] = inked[y] || byte != 0;
  }
  return inked;
}

// Runs of inked pixel rows: [first, last] of each.
std::vector<std::pair<int, int>> InkBands(const std::vector<bool>& rows) {
  std::vector<std::pair<int, int>> bands;
  for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
    if (!rows[y]) continue;
    if (!bands.empty() && bands.back().second == y - 1) {
      bands.back().second = y;
    } else {
      bands.push_back({y, y});
    }
  }
  return bands;
}

using Page = std::set<int>;  // the text rows (0 to 65) that carry ink

class FaxPages : public ::testing::Test {
 protected:
  // The rendered pages of the text, as pixel rows with ink.
  std::vector<std::vector<bool>> Render(const std::string& text) {
    fs::remove_all(dir / "pages");
    fs::create_directory(dir / "pages");
    dir.Write("text", text);
    const std::string render = kRenderer + " " + dir / "text" + " " +
                               dir / "pages" + " >" + dir / "count";
    if (std::system(render.c_str()) != 0) return {};
    std::vector<std::vector<bool>> pages;
    for (int n = 1;; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "pages/page.%03d.tif", n);
      if (!fs::exists(dir / name)) break;
      const std::string show =
          "efix -v e -o pbm " + dir / name + " >" + dir / "page.pbm";
      if (std::system(show.c_str()) != 0) return {};
      pages.push_back(InkedPixelRows(dir.Read("page.pbm")));
    }
    if (std::stoul("0" + dir.Read("count")) != pages.size()) return {};
    return pages;
  }

  // Where each text row of a page lies, from a page full of "X".
  const std::vector<std::pair<int, int>>& TextRows() {
    if (text_rows.empty()) {
      std::string full;
      for (int i = 0; i < kLinesPerPage; ++i) full += "X\r\n";
      const auto pages = Render(full);
      if (pages.size() == 1) text_rows = InkBands(pages[0]);
    }
    return text_rows;
  }

  std::vector<Page> RenderedPages(const std::string& text) {
    std::vector<Page> described;
    for (const std::vector<bool>& rows : Render(text)) {
      Page page;
      for (const auto& [first, last] : InkBands(rows)) {
        for (int row = 0; row < static_cast<int>(TextRows().size()); ++row) {
          if (first <= TextRows()[row].second &&
              last >= TextRows()[row].first) {
            page.insert(row);
          }
        }
      }
      described.push_back(page);
    }
    return described;
  }

  telvo::testing::TempDir dir;
  std::vector<std::pair<int, int>> text_rows;
};

std::string Lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "L\r\n";
  return text;
}

Page Rows(int first, int last) {
  Page page;
  for (int row = first; row <= last; ++row) page.insert(row);
  return page;
}

TEST_F(FaxPages, EveryLineLandsOnTheRowTheTextGivesIt) {
  ASSERT_EQ(TextRows().size(), static_cast<std::size_t>(kLinesPerPage));

  const struct {
    const char* what;
    std::string text;
    std::vector<Page> pages;
  } cases[] = {
      {"an empty line between two", "DEAR SIR\r\n\r\nTHE PARTS\r\n", {{0, 2}}},
      {"several empty lines in a row", "A\r\n\r\n\r\n\r\nB\r\n", {{0, 4}}},
      {"empty lines first", "\r\n\r\nA\r\n", {{2}}},
      {"a last line without a line end", "A\r\n\r\nB", {{0, 2}}},
      {"LF line ends and the end-of-file mark", "A\n\nB\n\x1a", {{0, 2}}},
      {"a form feed on a line of its own", "A\r\n\f\r\nB\r\n", {{0}, {0}}},
      {"a form feed then empty lines", "A\r\n\f\r\n\r\n\r\nB", {{0}, {2}}},
      {"a form feed inside a line", "A\fB\r\nC\r\n", {{0}, {0, 1}}},
      {"a form feed at the very start", "\fA\r\n", {{0}}},
      {"a form feed at the end", "A\r\n\f\r\n", {{0}}},
      {"a full page", Lines(66), {Rows(0, 65)}},
      {"67 lines", Lines(67), {Rows(0, 65), {0}}},
      {"a full page, then a form feed",
       Lines(66) + "\f\r\nB\r\n",
       {Rows(0, 65), {0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RenderedPages(c.text), c.pages);
  }
}

}  // namespace
}  // namespace telvo::e2e

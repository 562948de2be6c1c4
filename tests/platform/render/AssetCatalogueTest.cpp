#include "platform/render/AssetCatalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "platform/render/Render.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "tests/platform/render/Picture.h"
#include "tests/platform/ui/UiFixture.h"

namespace app::test {
using namespace ::platform;
namespace {

namespace fs = std::filesystem;

// The folders whose pages and views name pictures.
const char* const kPageFolders[] = {"app", "core", "ui", "cardetail", "auction", "discovery", "mycars",
                                    "money", "account", "valuation", "lookups"};

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

template <typename Visit>
void eachSource(Visit visit) {
  for (const char* folder : kPageFolders) {
    const fs::path dir = fs::path(KDM_SOURCE_ROOT) / folder;
    if (!fs::exists(dir)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      const auto ext = entry.path().extension();
      if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) visit(entry.path(), readFile(entry.path()));
    }
  }
}

std::string listOf(const std::set<std::string>& names) {
  std::ostringstream out;
  for (const auto& n : names) out << "  " << n << "\n";
  return out.str();
}

// The pictures pages name outright (Image::named("...")) that have no asset of ours are listed,
// so the gaps show; a page that starts using a new name adds it to the table in
// platform/render/AssetCatalogue.cpp. (Listed, not failed: pages are built in parallel and a new
// name must not stop their work; kStrict turns the list into a failure.)
constexpr bool kStrict = false;

TEST(AssetCatalogueTest, ListsNamesThePagesPassToImageNamedWithNoAsset) {
  const std::regex named(R"re(Image::named\(\s*"([^"]+)")re");
  std::set<std::string> used, missing;
  eachSource([&](const fs::path&, const std::string& text) {
    for (std::sregex_iterator it(text.begin(), text.end(), named), end; it != end; ++it) used.insert((*it)[1]);
  });
  ASSERT_GT(used.size(), 30u) << "the scan found too few names; is KDM_SOURCE_ROOT right? " << KDM_SOURCE_ROOT;
  for (const auto& n : used) {
    if (!AssetCatalogue::has(n)) missing.insert(n);
  }
  if (!missing.empty()) std::cout << "picture names with no asset (drawn as grey boxes):\n" << listOf(missing);
  if (kStrict) {
    EXPECT_TRUE(missing.empty());
  }
}

// Names reach Image::named through constants and helpers too. Literals that look like picture
// names (an "icon" in them, or words joined by '_' or '-') in files that set images are listed
// when they have no asset, so the gaps show; the shape is only a guess, so this one does not fail.
TEST(AssetCatalogueTest, ListsLikelyPictureNamesWithNoAsset) {
  const std::regex literal(R"re("([A-Za-z][A-Za-z0-9_.-]*)")re");
  const std::regex shaped(R"re([A-Za-z][A-Za-z0-9]*([_-][A-Za-z0-9]+)+(\.png)?|.*[Ii]con.*)re");
  std::set<std::string> missing;
  eachSource([&](const fs::path&, const std::string& text) {
    if (text.find("Image::named") == std::string::npos && text.find("setImage") == std::string::npos) return;
    for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it) {
      const std::string s = (*it)[1];
      if (std::regex_match(s, shaped) && !AssetCatalogue::has(s)) missing.insert(s);
    }
  });
  if (!missing.empty()) std::cout << "literals shaped like picture names with no asset:\n" << listOf(missing);
}

class AssetDrawingTest : public UiTest {
 protected:
  std::string shot(View& v, const std::string& name) {
    const std::string p = (pictureDir() / name).string();
    std::string error;
    EXPECT_TRUE(renderToPng(v, p, 2, &error)) << error;
    return p;
  }
};

// Every asset draws something at a button's size and at an icon's: never an empty box, never the
// grey box with a name.
TEST_F(AssetDrawingTest, EveryAssetDrawsItselfAtAnySize) {
  EXPECT_TRUE(AssetCatalogue::iconFontAvailable())
      << "the icon font (" << AssetCatalogue::iconFontFamily() << ") is missing; scripts/setup installs it";
  const Pixel placeholder{209, 209, 209, 255};
  for (const Rect frame : {Rect::make(0, 0, 24, 24), Rect::make(0, 0, 160, 44)}) {
    for (const auto& name : AssetCatalogue::names()) {
      SCOPED_TRACE(name + " at " + std::to_string(frame.width()));
      auto view = makeView<ImageView>(Image::named(name));
      view->setFrame(frame);
      const Picture pic(shot(*view, "asset.png"));
      ASSERT_TRUE(pic.ok());
      const int drawn = pic.count(frame, 2, [](const Pixel& p) { return p.a > 40; });
      EXPECT_GT(drawn, 8);
      const int grey = pic.count(frame, 2, [&](const Pixel& p) { return near(p, placeholder, 2); });
      EXPECT_LT(grey, drawn / 2);
    }
  }
  EXPECT_FALSE(AssetCatalogue::has("no_such_picture"));
  // Every asset on one sheet (kdm-render-test/assets.png), for a person to look over.
  const auto names = AssetCatalogue::names();
  auto sheet = makeView<View>(Rect::make(0, 0, 8 * 90, ((names.size() + 7) / 8) * 60.0));
  sheet->setBackgroundColor(Color::white());
  for (std::size_t i = 0; i < names.size(); ++i) {
    auto cell = makeView<ImageView>(Image::named(names[i]));
    cell->setFrame(Rect::make(static_cast<double>(i % 8) * 90 + 5, static_cast<double>(i / 8) * 60 + 5, 80, 50));
    sheet->addSubview(cell);
  }
  shot(*sheet, "assets.png");
}

// A stretched background keeps its corners: the pixels at the rounded corner stay clear while the
// middle of the edge is filled, at any width; the pressed look differs from the plain one.
TEST_F(AssetDrawingTest, ButtonBackgroundsStretchWithRoundCornersAndShowThePress) {
  for (double width : {60.0, 300.0}) {
    SCOPED_TRACE(width);
    auto button = makeView<Button>(Rect::make(0, 0, width, 40));
    button->setBackgroundImage(Image::named("button_orange").resizableImage({10, 10, 10, 10}), ControlState::Normal);
    button->setBackgroundImage(Image::named("button_orange_pressed").resizableImage({10, 10, 10, 10}),
                               ControlState::Highlighted);
    button->setTitle("出价", ControlState::Normal);
    const Picture plain(shot(*button, "asset-button.png"));
    EXPECT_EQ(plain.at(0, 0).a, 0);                                // the corner is round
    EXPECT_EQ(plain.atPoint({width / 2, 1}, 2).a, 255);            // the edge is filled
    EXPECT_EQ(plain.atPoint({width - 4, 20}, 2).a, 255);           // out to the far end
    const Pixel up = plain.atPoint({3, 20}, 2);
    button->setHighlighted(true);
    const Picture pressed(shot(*button, "asset-button-pressed.png"));
    EXPECT_NE(pressed.atPoint({3, 20}, 2), up);
  }
}

}  // namespace
}  // namespace app::test

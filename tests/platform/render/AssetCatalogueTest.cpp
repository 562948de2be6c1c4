#include "platform/render/AssetCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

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

// The literals in a piece of code that could be picture names (ASCII words, no spaces).
std::vector<std::string> pictureLiteralsIn(std::string_view code) {
  static const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
  static const std::regex word(R"re([A-Za-z0-9][A-Za-z0-9_.@-]*)re");
  std::vector<std::string> out;
  const std::string text(code);
  for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it) {
    if (std::regex_match((*it)[1].str(), word)) out.push_back((*it)[1]);
  }
  return out;
}

// The literals a constant of the file is given: `kName = "..."` or `kName[] = {...}` (up to the
// end of its declaration).
std::vector<std::string> constantLiterals(const std::string& text, const std::string& name) {
  const std::regex declared("\\b" + name + R"re(\s*(\[\s*\])?\s*=\s*)re");
  std::smatch m;
  if (!std::regex_search(text, m, declared)) return {};
  const auto from = static_cast<std::size_t>(m.position(0) + m.length(0));
  const auto to = text.find(';', from);
  return pictureLiteralsIn(std::string_view(text).substr(from, to == std::string::npos ? std::string::npos : to - from));
}

// Every name a file hands Image::named: the literals in each call's argument (a ternary names two)
// and those of the k-constants and const char* variables the argument uses (a table of tabs names
// many; a picture chosen per screen size names one for each).
std::set<std::string> namesHandedToImageNamed(const std::string& text) {
  static const std::regex constant(R"re(\bk[A-Z][A-Za-z0-9_]*)re");
  static const std::regex variable(R"re(^\s*([a-z][A-Za-z0-9_]*)\s*\)?$)re");
  std::set<std::string> names;
  const std::string call = "Image::named(";
  for (auto at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
    std::size_t end = at + call.size();
    bool quoted = false;
    for (int depth = 1; end < text.size() && depth > 0; ++end) {
      const char c = text[end];
      if (c == '\\' && quoted) ++end;
      else if (c == '"') quoted = !quoted;
      else if (!quoted && c == '(') ++depth;
      else if (!quoted && c == ')') --depth;
    }
    const std::string argument = text.substr(at + call.size(), end - at - call.size());
    for (auto& n : pictureLiteralsIn(argument)) names.insert(n);
    for (std::sregex_iterator it(argument.begin(), argument.end(), constant), stop; it != stop; ++it) {
      for (auto& n : constantLiterals(text, (*it)[0])) names.insert(n);
    }
    std::smatch local;
    if (std::regex_match(argument, local, variable)) {
      const std::regex declared("const char\\*\\s+" + local[1].str() + R"re(\s*=)re");
      std::smatch m;
      if (std::regex_search(text, m, declared)) {
        for (auto& n : constantLiterals(text.substr(static_cast<std::size_t>(m.position(0))), local[1].str())) names.insert(n);
      }
    }
  }
  return names;
}

TEST(AssetCatalogueTest, FindsEveryFormOfANameHandedToImageNamed) {
  const std::string source = R"cpp(
    constexpr const char* kCouponIcon = "coupon_icon";
    const Tab kTabs[] = {{"首页", "tab_home", "tab_home_on"}, {"我的", "tab_me", "tab_me_on"}};
    auto a = Image::named("plain_name");
    auto b = Image::named(on ? "switch_on" : "switch_off");
    auto c = Image::named(kCouponIcon);
    auto d = Image::named(selected ? kTabs[i].selectedIcon : kTabs[i].icon);
    const char* picture = tall ? "cover_tall" : "cover_short";
    auto e = Image::named(picture);
    auto f = Image::named(name);  // a variable set elsewhere: nothing to find here
    label->setText("not_a_picture");
  )cpp";
  EXPECT_EQ(namesHandedToImageNamed(source),
            (std::set<std::string>{"plain_name", "switch_on", "switch_off", "coupon_icon", "tab_home", "tab_home_on",
                                   "tab_me", "tab_me_on", "cover_tall", "cover_short"}));
}

// A picture a page hands Image::named with no asset of ours shows as a grey box with its name; each
// such name fails here. A page that starts using a new name adds it to the table in
// platform/render/AssetCatalogue.cpp.
TEST(AssetCatalogueTest, EveryNameThePagesPassToImageNamedHasAnAsset) {
  std::set<std::string> used, missing;
  eachSource([&](const fs::path&, const std::string& text) {
    for (auto& n : namesHandedToImageNamed(text)) used.insert(n);
  });
  ASSERT_GT(used.size(), 30u) << "the scan found too few names; is KDM_SOURCE_ROOT right? " << KDM_SOURCE_ROOT;
  for (const auto& n : used) {
    if (!AssetCatalogue::has(n)) missing.insert(n);
  }
  EXPECT_TRUE(missing.empty()) << "picture names with no asset (drawn as grey boxes):\n" << listOf(missing);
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

// A name listed twice keeps only its first look, whatever the second line says.
TEST(AssetCatalogueTest, EveryNameIsDefinedOnce) {
  const auto names = AssetCatalogue::names();
  std::set<std::string> twice;
  for (std::size_t i = 1; i < names.size(); ++i) {
    if (names[i] == names[i - 1]) twice.insert(names[i]);
  }
  EXPECT_TRUE(twice.empty()) << "defined more than once:\n" << listOf(twice);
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

// Art with a size of its own (a picture shown as it is, fitted and centred) is a picture of ours,
// and a view made from it has that size and shows it, where a size of nothing would show nothing.
TEST_F(AssetDrawingTest, ArtWithASizeOfItsOwnIsDrawnAtThatSize) {
  const auto sized = Image::namesWithArtSize();
  for (const char* shownByTheBrowser : {"imageBrowserPlaceHolder.png", "error_x"}) {
    EXPECT_NE(std::find(sized.begin(), sized.end(), shownByTheBrowser), sized.end()) << shownByTheBrowser;
  }
  for (const auto& name : sized) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(AssetCatalogue::has(name));
    auto view = makeView<ImageView>(Image::named(name));
    const Rect frame = view->frame();
    ASSERT_FALSE(frame.isEmpty());
    EXPECT_EQ(frame.size, Image::named(name).size());
    const Picture pic(shot(*view, "sized.png"));
    ASSERT_TRUE(pic.ok());
    EXPECT_GT(pic.count(frame, 2, [](const Pixel& p) { return p.a > 40; }), frame.width() * frame.height() / 4);
  }
}

// Pictures whose look depends on where the page puts them, at the size the page gives them: a
// label background fills the text's whole box, a two-tab switch shows which half is chosen, a
// blue button is blue and darker when pressed, and the photo guide draws white marks on clear
// (over the page's dark veil) rather than a grey box.
TEST_F(AssetDrawingTest, PicturesFitTheirPlaceOnThePage) {
  auto pictureOf = [&](const std::string& name, Rect frame) {
    auto view = makeView<ImageView>(Image::named(name));
    view->setFrame(frame);
    return std::make_unique<Picture>(shot(*view, "placed-" + name + ".png"));
  };
  auto opaque = [](const Pixel& p) { return p.a > 200; };
  auto white = [](const Pixel& p) { return p.a > 200 && p.r > 240 && p.g > 240 && p.b > 240; };
  auto reddish = [](const Pixel& p) { return p.a > 200 && p.r > 180 && p.g < 110; };
  auto bluish = [](const Pixel& p) { return p.a > 200 && p.b > 150 && p.r < 80; };

  // The car header's "可用500" badge: 80 x 22 points, the text over all of it.
  const Rect badge = Rect::make(0, 0, 80, 22);
  const auto fee = pictureOf("promotionfee", badge);
  EXPECT_GT(fee->count(Rect::make(2, 2, 76, 18), 2, reddish), 76 * 18 * 4 * 9 / 10) << "not a label-wide red ground";

  // The recommended page's 系统推荐 / 手动订阅 switch, 200 x 32.
  const Rect tabs = Rect::make(0, 0, 200, 32);
  for (const auto& [name, chosen] : {std::pair{"YouLike_tab1", 0}, std::pair{"YouLike_tab2", 1}}) {
    SCOPED_TRACE(name);
    const auto pic = pictureOf(name, tabs);
    const Rect on = Rect::make(chosen * 100 + 6, 6, 88, 20), off = Rect::make((1 - chosen) * 100 + 6, 6, 88, 20);
    EXPECT_GT(pic->count(on, 2, white), 88 * 20 * 4 * 9 / 10) << "the chosen half is not white";
    EXPECT_EQ(pic->count(off, 2, opaque), 0) << "the other half covers the bar";
  }

  const Rect button = Rect::make(0, 0, 120, 40);
  const auto blue = pictureOf("emission_button_blue", button);
  const auto pressed = pictureOf("emission_button_blue_pressed", button);
  EXPECT_GT(blue->count(Rect::make(4, 4, 112, 32), 2, bluish), 112 * 32 * 4 * 9 / 10);
  EXPECT_GT(pressed->count(Rect::make(4, 4, 112, 32), 2, bluish), 112 * 32 * 4 * 9 / 10);
  EXPECT_LT(pressed->atPoint({60, 20}, 2).b, blue->atPoint({60, 20}, 2).b) << "the press does not show";

  for (const auto& [name, screen] : {std::pair{"cover640x1136", Rect::make(0, 0, 320, 568)},
                                     std::pair{"cover750x1334", Rect::make(0, 0, 375, 667)},
                                     std::pair{"cover1242x2208", Rect::make(0, 0, 414, 736)}}) {
    SCOPED_TRACE(name);
    const auto pic = pictureOf(name, screen);
    const int marks = pic->count(screen, 2, white);
    EXPECT_GT(marks, 2000) << "no guide drawn";
    EXPECT_EQ(pic->count(screen, 2, opaque), marks) << "something other than white marks covers the veil";
  }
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

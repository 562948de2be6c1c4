// The include directions of the tree: which source folder may include which. Layers point down
// only (platform, then ui, then the core folders, then the subsystems in their build order, then
// the app shell), so no two libraries can come to need each other. Tests and benchmarks may
// include anything.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace app::testing {

class IncludeCheck {
 public:
  struct Violation {
    std::string file;  // relative to the tree's root, with '/'
    int line = 0;      // 1-based
    std::string included;
    std::string reason;
  };

  // The folder (from the table) a path relative to the root belongs to: the longest folder that
  // is a prefix of it; "" for a path outside every folder of the table.
  static std::string folderOf(std::string_view relativePath);
  // Whether `from`'s files may include a header of `to` (a folder is always free to include
  // itself).
  static bool mayUse(std::string_view from, std::string_view to);

  // The bad includes of one file's text; `relativePath` says where the file lives.
  static std::vector<Violation> checkFile(const std::string& relativePath, std::string_view text);
  // The bad includes of every C++ source and header under the table's folders below `root`.
  static std::vector<Violation> checkTree(const std::filesystem::path& root);

  // "file:line: includes "x": reason"
  static std::string describe(const Violation& v);
};

}  // namespace app::testing

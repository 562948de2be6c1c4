// How the money pages' cells and pages are made known: each row kind is built by a layout
// function registered under its layout name, and the pages by class name for the page registry.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace app {

// Registers the layout `name` as one new cell of type Cell (its only top-level object).
template <class Cell>
void registerCellLayout(const std::string& name) {
  platform::LayoutRegistry::registerLayout(name, [] {
    platform::LayoutObjects objects;
    auto cell = std::make_shared<Cell>();
    objects.topLevel.push_back(cell);
    return objects;
  });
}

// The start of every money list page's layout: a screen-sized "view" holding a full-size,
// resizing table under `tableOutlet`, both in the objects; the page adds its footers and styling.
platform::LayoutObjects tablePageLayout(const std::string& tableOutlet, std::shared_ptr<platform::TableView>& table);

// The layouts of every money page and row, and the pages nobody else opens yet by class name
// (for the console's open command).
void registerMoneyPages();

}  // namespace app

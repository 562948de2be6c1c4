// What the customer-manager pages share in their look: a grey page filled by one table, and
// texts with a fixed space between their lines.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace app {

// Gives `page` a grey view holding one plain table of the screen's size, and answers the table.
std::shared_ptr<platform::TableView> installGreyTablePage(platform::ViewController& page);

// `text` with `spacing` points between its lines over its whole length.
platform::AttributedString spacedText(const std::string& text, double spacing);

}  // namespace app

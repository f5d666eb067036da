#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tintwick {

// The options menu the swatch's right button opens: always-on-top and the
// three layouts, with a separator between them.
inline constexpr std::string_view kOptionsMenuName = "optionsMenu";
inline constexpr std::u16string_view kOptionsMenuTitle = u"Options";

enum class MenuItem { onTop, separator, layout1, layout2, layout3, count };
inline constexpr std::size_t kMenuItemCount = static_cast<std::size_t>(MenuItem::count);

struct MenuItemSpec {
    MenuItem item;
    std::string_view name;             // the item's name, by which tests and tools find it
    std::u16string_view caption = {};  // empty for the separator
    bool checked = false;              // at start; every item but the separator has a check mark
    std::int16_t layout = 0;           // the layout the item applies; 0 for the others
};

// Indexed by MenuItem, in the menu's order.
inline constexpr std::array<MenuItemSpec, kMenuItemCount> kMenuItems = {{
    {MenuItem::onTop, "onTopItem", u"Always on Top", true},
    {MenuItem::separator, "menuSeparator", u""},
    {MenuItem::layout1, "layoutItem1", u"Default Layout", true, 1},
    {MenuItem::layout2, "layoutItem2", u"Wide Layout 1", false, 2},
    {MenuItem::layout3, "layoutItem3", u"Wide Layout 2", false, 3},
}};

constexpr bool MenuIndexedByItem() {
    for (std::size_t i = 0; i < kMenuItems.size(); ++i) {
        if (static_cast<std::size_t>(kMenuItems[i].item) != i) {
            return false;
        }
    }
    return true;
}
static_assert(MenuIndexedByItem(), "every menu item has its entry, in the order of MenuItem");

}  // namespace tintwick

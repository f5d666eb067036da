#include "window/X11PixelReader.h"

#include <cstdint>
#include <optional>

#include "window/XcbSupport.h"

namespace tintwick {
namespace {

// How one pixel of the root window's visual is laid out in an image reply.
struct PixelLayout {
    int bitsPerPixel = 0;
    bool mostSignificantFirst = false;
    std::uint32_t masks[3] = {0, 0, 0};  // red, green, blue
};

// A mask's channel as 0 to 255, whatever its width.
std::int32_t Channel(std::uint32_t pixel, std::uint32_t mask) {
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1U) == 0) {
        ++shift;
    }
    const std::uint32_t max = mask >> shift;
    const std::uint32_t value = (pixel & mask) >> shift;
    return static_cast<std::int32_t>((value * 255 + max / 2) / max);
}

class X11PixelReader final : public ScreenPixelReader {
  public:
    X11PixelReader(xcb_connection_t* connection, xcb_window_t root, PixelLayout layout)
        : connection_(connection), root_(root), layout_(layout) {}

    Mode mode() const override { return Mode::Live; }

    std::optional<Rgb> colorUnderPointer() override {
        const auto pointer =
            xcb::Fetch(xcb_query_pointer_reply, connection_, xcb_query_pointer(connection_, root_));
        if (pointer == nullptr || pointer->root != root_) {
            return std::nullopt;  // on another X screen, whose pixels may be laid out otherwise
        }
        const auto image =
            xcb::Fetch(xcb_get_image_reply, connection_,
                       xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, pointer->root_x,
                                     pointer->root_y, 1, 1, ~std::uint32_t{0}));
        if (image == nullptr) {
            return std::nullopt;
        }
        const int bytes = (layout_.bitsPerPixel + 7) / 8;
        if (bytes < 1 || bytes > 4 || xcb_get_image_data_length(image.get()) < bytes) {
            return std::nullopt;
        }
        const std::uint8_t* data = xcb_get_image_data(image.get());
        std::uint32_t pixel = 0;
        for (int i = 0; i < bytes; ++i) {
            const int at = layout_.mostSignificantFirst ? i : bytes - 1 - i;
            pixel = (pixel << 8) | data[at];
        }
        return Rgb{Channel(pixel, layout_.masks[0]), Channel(pixel, layout_.masks[1]),
                   Channel(pixel, layout_.masks[2])};
    }

    void movePointerBy(int dx, int dy) override {
        xcb_warp_pointer(connection_, XCB_NONE, XCB_NONE, 0, 0, 0, 0, static_cast<std::int16_t>(dx),
                         static_cast<std::int16_t>(dy));
        xcb_flush(connection_);
    }

  private:
    xcb_connection_t* connection_;
    xcb_window_t root_;
    PixelLayout layout_;
};

// The layout of the root visual of the screen, from the connection setup;
// nothing for a visual that is not true colour (a palette would need its
// colour map, and no current X server offers one by default).
std::optional<PixelLayout> RootLayout(const xcb_setup_t* setup, const xcb_screen_t* screen) {
    PixelLayout layout;
    layout.mostSignificantFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem != 0;
         xcb_format_next(&formats)) {
        if (formats.data->depth == screen->root_depth) {
            layout.bitsPerPixel = formats.data->bits_per_pixel;
        }
    }
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem != 0;
         xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem != 0;
             xcb_visualtype_next(&visuals)) {
            const xcb_visualtype_t* visual = visuals.data;
            if (visual->visual_id == screen->root_visual &&
                (visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
                 visual->_class == XCB_VISUAL_CLASS_DIRECT_COLOR)) {
                layout.masks[0] = visual->red_mask;
                layout.masks[1] = visual->green_mask;
                layout.masks[2] = visual->blue_mask;
                return layout.bitsPerPixel > 0 ? std::optional(layout) : std::nullopt;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::unique_ptr<ScreenPixelReader> CreateX11PixelReader() {
    xcb_connection_t* connection = xcb::ToolkitConnection();
    if (connection == nullptr) {
        return nullptr;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // Several monitors are one X screen on today's servers; separate X
    // screens are the old exception, and the program picks on the first.
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (screens.rem == 0) {
        return nullptr;
    }
    const std::optional<PixelLayout> layout = RootLayout(setup, screens.data);
    if (!layout) {
        return nullptr;
    }
    return std::make_unique<X11PixelReader>(connection, screens.data->root, *layout);
}

}  // namespace tintwick

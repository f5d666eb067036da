#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "editor/ColorEditor.h"
#include "form/Control.h"
#include "form/FormView.h"
#include "form/OptionsMenu.h"
#include "startup/StartupWindow.h"

class QAction;
class QLabel;
class QMenu;
class QRadioButton;

namespace tintwick {

class ClassFactory;
class ColorExchange;
class OuterEdgePlacement;
class SwatchPicker;
class SeparatorLine;
class EditorBox;

}  // namespace tintwick

namespace tintwick::qt {

// The program's only window: the colour editor, the Get and Set buttons and
// the hidden options menu. All places and sizes are twips, converted with the
// screen's twips-per-pixel factors.
class MainWindow : public QWidget, public FormView, public StartupWindow {
    Q_OBJECT

  public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    ColorEditor& editor() { return editor_; }

    // The drawing application the Get and Set buttons talk to. Without one
    // the buttons report that it could not be reached. The factory must
    // outlive the window or be replaced first.
    void setClassFactory(ClassFactory& factory);

    // Layout 2 or 3 for those indexes, layout 1 for every other value.
    void ApplyLayout(std::int16_t index) override;
    // Flips the always-on-top state; the window manager is asked first.
    void ToggleOnTop() override;
    // The swatch's mouse-up: right button (2) pops up the options menu.
    void ShowOptionsMenu(std::int16_t button, std::int16_t shift, float x, float y);

    // StartupWindow
    float twipsPerPixelX() const override { return twipsPerPixelX_; }
    float twipsPerPixelY() const override { return twipsPerPixelY_; }
    void setCaption(std::u16string_view caption) override;
    std::uintptr_t windowHandle() const override;
    void SetOnTop(std::uintptr_t handle) override;
    void setLeftTwips(float twips) override;
    void setTopTwips(float twips) override;
    void showUsageMessage(std::u16string_view title, std::u16string_view text) override;
    void closeWindow() override;

    // A position set before showing is applied when the window is first
    // shown (see OuterEdgePlacement).
    void setVisible(bool visible) override;

    // EditorView
    void setSwatchColor(std::uint32_t colorValue) override;
    void showInvalidHexMessage(std::u16string_view text) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void createControls();
    void createMenu();
    void setTabOrder();
    QWidget* createControl(const ControlSpec& spec);
    QWidget* control(Control which) const { return controls_[IndexOf(which)]; }
    EditorBox* box(Control which) const;
    QRadioButton* option(Control which) const;
    QLabel* swatch() const;
    SeparatorLine* separatorLine() const;
    // FormView: a box is an EditorBox, an option a QRadioButton.
    std::u16string boxText(Control box) const override;
    void writeBoxText(Control box, std::u16string_view text) override;
    void selectBoxText(Control box, int start, int length) override;
    bool isOptionChosen(Control option) const override;
    void chooseOption(Control option) override;
    // The default font, made smaller where a caption or the widest text of a
    // box would not fit its control in one of the layouts.
    void fitFont();
    void placeTwips(QWidget* widget, float left, float top, float width, float height);
    void setClientSizeTwips(float width, float height);
    int componentIndexOf(QObject* object) const;
    // The four buttons' Click: the exchange, then its failure, if any, shown.
    void exchangeClicked(bool isFill, bool isSet);
    ColorEditor editor_{*this};
    std::unique_ptr<ClassFactory> defaultFactory_;
    std::unique_ptr<ColorExchange> exchange_;
    std::unique_ptr<OuterEdgePlacement> placement_;
    float twipsPerPixelX_ = 15;
    float twipsPerPixelY_ = 15;
    std::array<QWidget*, kControlCount> controls_{};  // indexed by Control
    SwatchPicker* swatchPicker_ = nullptr;            // the screen colour pick on the swatch

    QMenu* optionsMenu_ = nullptr;
    std::array<QAction*, kMenuItemCount> menuItems_{};  // indexed by MenuItem
};

}  // namespace tintwick::qt

#include "win32/MainWindow.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "automation/UnreachableClassFactory.h"
#include "exchange/ColorExchange.h"
#include "exchange/ExchangeFailureMessage.h"
#include "form/Layouts.h"
#include "form/OnTop.h"
#include "form/OptionsMenu.h"
#include "form/Twips.h"
#include "text/CaretAfterRewrite.h"
#include "text/PastedText.h"
#include "text/WideText.h"
#include "win32/ControlIds.h"
#include "win32/GdiFontMeasure.h"
#include "win32/SeparatorLine.h"
#include "win32/SwatchPickerWin.h"
#include "win32/WindowDpi.h"

namespace tintwick::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"TintwickMainWindow";
constexpr wchar_t kTitle[] = L"" TINTWICK_APP_TITLE;
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kWindowExStyle = WS_EX_CONTROLPARENT;
constexpr int kIconResource = 1;

// The options menu's items: the on-top item 200, the layouts 201 to 203.
constexpr int kMenuOnTop = 200;
UINT MenuId(const MenuItemSpec& item) {
    return static_cast<UINT>(kMenuOnTop + item.layout);
}

// Below this a text is no longer legible, fitting or not.
constexpr int kSmallestPixelSize = 6;

constexpr int kMinPosition = -32768;
constexpr int kMaxPosition = 32767;

std::u16string WindowText(HWND hwnd) {
    const int length = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
    const int got = GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()));
    return FromWide(text.data(), static_cast<std::size_t>(std::max(got, 0)));
}

TextSelection BoxSelection(HWND box) {
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {static_cast<int>(start), static_cast<int>(end)};
}

std::int16_t ShiftState() {
    return static_cast<std::int16_t>(((GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0) |
                                     ((GetKeyState(VK_CONTROL) & 0x8000) ? 2 : 0) |
                                     ((GetKeyState(VK_MENU) & 0x8000) ? 4 : 0));
}

// A window position in pixels that the window system can take.
int LimitedPixels(float twips, float twipsPerPixel) {
    const double pixels = std::round(static_cast<double>(twips) / twipsPerPixel);
    if (std::isnan(pixels)) {
        return 0;
    }
    return static_cast<int>(std::clamp(pixels, double{kMinPosition}, double{kMaxPosition}));
}

// The clipboard's text, or nothing when it holds none or another program
// has it open. Read no further than the clipboard's memory, whether or not
// its owner ended the text with a zero.
std::optional<std::u16string> ClipboardText(HWND owner) {
    if (!OpenClipboard(owner)) {
        return std::nullopt;
    }
    std::optional<std::u16string> text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            const std::wstring_view room(chars, GlobalSize(data) / sizeof(wchar_t));
            text = FromWide(room.data(), std::min(room.find(L'\0'), room.size()));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void RegisterWindowClass(WNDPROC proc) {
    static bool registered = false;
    if (registered) {
        return;
    }
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
    wc.hIconSm = static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, 16, 16, 0));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kWindowClass;
    registered = RegisterClassExW(&wc) != 0;
}

}  // namespace

MainWindow::MainWindow() {
    // The controls' classes come from the common controls the manifest names.
    INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&classes);
    defaultFactory_ = std::make_unique<UnreachableClassFactory>();
    setClassFactory(*defaultFactory_);

    RegisterWindowClass(&MainWindow::WindowProc);
    hwnd_ = CreateWindowExW(kWindowExStyle, kWindowClass, L"Tintwick", kWindowStyle, CW_USEDEFAULT,
                            CW_USEDEFAULT, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (hwnd_ == nullptr) {
        return;
    }
    dpi_ = WindowDpi(hwnd_);
    twipsPerPixelX_ = TwipsPerPixelAt(static_cast<float>(dpi_));
    twipsPerPixelY_ = twipsPerPixelX_;
    createControls();
    createMenu();
    ready_ = true;
    ApplyLayout(1);
    fitFont();  // measures the boxes as placed
}

MainWindow::~MainWindow() {
    ready_ = false;
    separatorLine_.reset();
    if (swatchTip_ != nullptr) {
        DestroyWindow(swatchTip_);
    }
    if (hwnd_ != nullptr && IsWindow(hwnd_)) {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    if (optionsMenu_ != nullptr) {
        DestroyMenu(optionsMenu_);
    }
    if (swatchBrush_ != nullptr) {
        DeleteObject(swatchBrush_);
    }
    if (font_ != nullptr) {
        DeleteObject(font_);  // no control is left to use it
    }
}

void MainWindow::setClassFactory(ClassFactory& factory) {
    // A new factory is a new drawing application: nothing of the old one is kept.
    exchange_ = std::make_unique<ColorExchange>(factory, editor_);
}

HWND MainWindow::createControl(const ControlSpec& spec) {
    if (spec.kind == ControlKind::separator) {
        separatorLine_ = std::make_unique<SeparatorLine>(hwnd_, twipsPerPixelX_, twipsPerPixelY_);
        return separatorLine_->handle();
    }
    const wchar_t* windowClass = L"BUTTON";
    DWORD exStyle = 0;
    DWORD style = 0;
    switch (spec.kind) {
        case ControlKind::button:
            style = BS_PUSHBUTTON;
            break;
        case ControlKind::option:
            style = BS_AUTORADIOBUTTON;
            break;
        case ControlKind::box:
            windowClass = L"EDIT";
            exStyle = WS_EX_CLIENTEDGE;
            style = (spec.alignRight ? ES_RIGHT : ES_LEFT) | ES_AUTOHSCROLL;
            break;
        case ControlKind::label:
            windowClass = L"STATIC";
            style = SS_LEFTNOWORDWRAP;
            break;
        case ControlKind::swatch:
            windowClass = L"STATIC";
            style = SS_NOTIFY | WS_BORDER;
            break;
        case ControlKind::separator:
            break;
    }
    if (std::find(kTabOrder.begin(), kTabOrder.end(), spec.control) != kTabOrder.end()) {
        style |= WS_TABSTOP;
    }
    // The arrow keys move within a group: the color's controls, the buttons.
    if (spec.control == kTabOrder.front() || spec.control == Control::getFillButton) {
        style |= WS_GROUP;
    }
    HWND control = CreateWindowExW(
        exStyle, windowClass, ToWide(spec.initialText).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0,
        0, 0, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlId(spec.control))),
        GetModuleHandleW(nullptr), nullptr);
    if (spec.kind == ControlKind::box) {
        // 0: as much as the box can hold.
        SendMessageW(control, EM_LIMITTEXT, static_cast<WPARAM>(spec.maxLength), 0);
    }
    return control;
}

void MainWindow::createControls() {
    // Created in Tab order: the dialog keys move the focus along the order
    // of creation. Where rectangles overlap, clipToStackingOrder decides who
    // is in front.
    std::array<bool, kControlCount> created{};
    const auto create = [&](Control which) {
        if (!created[IndexOf(which)]) {
            controls_[IndexOf(which)] = createControl(SpecOf(which));
            created[IndexOf(which)] = true;
        }
    };
    for (Control which : kTabOrder) {
        create(which);
    }
    for (Control which : kBackToFront) {
        create(which);
    }
    chooseOption(Control::rgbOption);

    for (const ControlSpec& spec : kControls) {
        if (spec.kind == ControlKind::box) {
            SetWindowSubclass(control(spec.control), &MainWindow::BoxProc, 1,
                              reinterpret_cast<DWORD_PTR>(this));
        }
    }
    SetWindowSubclass(control(Control::swatch), &MainWindow::SwatchProc, 1,
                      reinterpret_cast<DWORD_PTR>(this));
    swatchPicker_ = std::make_unique<SwatchPickerWin>(control(Control::swatch), editor_);
    addSwatchToolTip();
    // The swatch starts white, in agreement with the boxes.
    setSwatchColor(0xFFFFFF);
}

void MainWindow::createMenu() {
    optionsMenu_ = CreatePopupMenu();
    for (const MenuItemSpec& item : kMenuItems) {
        if (item.caption.empty()) {
            AppendMenuW(optionsMenu_, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenuW(optionsMenu_, MF_STRING | (item.checked ? MF_CHECKED : MF_UNCHECKED),
                        MenuId(item), ToWide(item.caption).c_str());
        }
    }
}

void MainWindow::show() {
    ShowWindow(hwnd_, SW_SHOW);
    UpdateWindow(hwnd_);
}

int MainWindow::runMessageLoop() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (pickMessage(msg)) {
            continue;
        }
        if (hwnd_ != nullptr && IsDialogMessageW(hwnd_, &msg)) {
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

bool MainWindow::pickMessage(const MSG& msg) {
    if (!swatchPicker_ || (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN)) {
        return false;
    }
    if (swatchPicker_->isPicking()) {
        swatchPicker_->pickKey(msg.wParam);
        return true;  // no key reaches the window while picking
    }
    // Ctrl+P anywhere in the window starts a pick where the pointer is; no
    // control of the window uses it.
    if (msg.message == WM_KEYDOWN && msg.wParam == 'P' && GetKeyState(VK_CONTROL) < 0 &&
        GetKeyState(VK_MENU) >= 0 && (msg.hwnd == hwnd_ || IsChild(hwnd_, msg.hwnd))) {
        swatchPicker_->picker().startFromKeyboard();
        return true;
    }
    return false;
}

void MainWindow::addSwatchToolTip() {
    // Owned by no window: owned by the main window it kept that window out
    // of the topmost band (seen under wine). It is destroyed with the window.
    HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    if (tip == nullptr) {
        return;
    }
    swatchTip_ = tip;
    static wchar_t text[] =
        L"Drag from here to pick a color from anywhere on the screen (or press Ctrl+P).\n"
        L"The right mouse button opens the options.";
    TOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = hwnd_;
    tool.uId = reinterpret_cast<UINT_PTR>(control(Control::swatch));
    tool.lpszText = text;
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 400);
}

LRESULT CALLBACK MainWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr || self->hwnd_ != hwnd) {
        if (message == WM_DESTROY) {
            PostQuitMessage(0);
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return self->handleMessage(message, wParam, lParam);
}

LRESULT MainWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            handleCommand(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_CTLCOLORSTATIC:
            if (reinterpret_cast<HWND>(lParam) == control(Control::swatch) && swatchPicker_ &&
                swatchPicker_->previewBrush() != nullptr) {
                return reinterpret_cast<LRESULT>(swatchPicker_->previewBrush());
            }
            if (reinterpret_cast<HWND>(lParam) == control(Control::swatch) &&
                swatchBrush_ != nullptr) {
                return reinterpret_cast<LRESULT>(swatchBrush_);
            }
            break;
        case WM_ACTIVATE:
            // Like a dialog: the focus leaves with the window and comes back
            // to the control that had it.
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = GetFocus();
                if (isOwnControl(focus)) {
                    lastFocus_ = focus;
                }
            } else if (!HIWORD(wParam)) {
                HWND target = isOwnControl(lastFocus_) ? lastFocus_
                                                       : GetNextDlgTabItem(hwnd_, nullptr, FALSE);
                if (target != nullptr) {
                    SetFocus(target);
                }
            }
            return 0;
        case WM_CONTEXTMENU:
            // From the keyboard (Shift+F10, the menu key on a button) the
            // options menu opens at the swatch, the place it belongs to.
            if (lParam == -1 && ready_) {
                popUpOptionsAtSwatch();
            }
            return 0;
        case WM_DPICHANGED:
            // Moved to a monitor of another resolution (or its scale was
            // changed): the same twips, converted anew, in a font made for it.
            if (ready_) {
                useResolution(LOWORD(wParam));
                const auto* suggested = reinterpret_cast<const RECT*>(lParam);
                if (suggested != nullptr) {
                    SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, 0, 0,
                                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                }
            }
            return 0;
        case WM_CLOSE:
            DestroyWindow(hwnd_);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void MainWindow::handleCommand(int id, int code) {
    if (!ready_) {
        return;
    }
    if (id == kMenuOnTop) {
        ToggleOnTop();
        return;
    }
    for (const MenuItemSpec& item : kMenuItems) {
        if (item.layout > 0 && static_cast<int>(MenuId(item)) == id) {
            ApplyLayout(item.layout);
            return;
        }
    }
    // IDOK and IDCANCEL from the dialog keys are no control's, and do nothing.
    const Control which = ControlOfId(id);
    if (which == Control::count) {
        return;
    }
    const int component = ComponentIndexOf(which);
    if (component >= 0) {
        if (code == EN_CHANGE && writing_ != control(which)) {
            editor_.componentChange(component);
        }
        return;
    }
    switch (which) {
        case Control::hexBox:
            if (code == EN_CHANGE && writing_ != control(which)) {
                editor_.hexChange();
            }
            break;
        case Control::getFillButton:
        case Control::getOutlineButton:
        case Control::setFillButton:
        case Control::setOutlineButton:
            if (code == BN_CLICKED) {
                exchangeClicked(
                    which == Control::getFillButton || which == Control::setFillButton,
                    which == Control::setFillButton || which == Control::setOutlineButton);
            }
            break;
        default:
            break;
    }
}

void MainWindow::exchangeClicked(bool isFill, bool isSet) {
    const ExchangeStatus status = exchange_->ExchangeColor(isFill, isSet);
    if (!status.ok()) {
        const std::wstring text = ToWide(
            ExchangeFailureMessage(isFill, isSet, status.failure(), exchange_->lastProgress()));
        MessageBoxW(hwnd_, text.c_str(), kTitle, MB_OK | MB_ICONWARNING);
    }
}

LRESULT CALLBACK MainWindow::BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR, DWORD_PTR self) {
    return reinterpret_cast<MainWindow*>(self)->handleBoxMessage(hwnd, message, wParam, lParam);
}

LRESULT MainWindow::handleBoxMessage(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    const int component = componentIndexOf(box);
    switch (message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // Shift+F10 is the window's options menu from anywhere; the Menu
            // key in a box opens the box's own edit menu, as a right click
            // there does. Both arrive as the same keyboard context menu, so
            // the options are opened here at the key itself.
            if (wParam == VK_F10 && (GetKeyState(VK_SHIFT) & 0x8000) && ready_) {
                popUpOptionsAtSwatch();
                return 0;
            }
            // The box would paste Shift+Insert by itself, past WM_PASTE.
            if (wParam == VK_INSERT && message == WM_KEYDOWN && (GetKeyState(VK_SHIFT) & 0x8000) &&
                !(GetKeyState(VK_CONTROL) & 0x8000)) {
                SendMessageW(box, WM_PASTE, 0, 0);
                return 0;
            }
            if (component >= 0 && ready_) {
                // The virtual-key codes are the key codes the handler speaks.
                auto code = static_cast<std::int16_t>(wParam & 0x7FFF);
                editor_.componentKeyDown(component, code, ShiftState());
                if (code == 0) {
                    return 0;  // the handler consumed the key
                }
            }
            break;
        case WM_PASTE:
            // Ctrl+V, Shift+Insert and the box's own menu's Paste.
            pasteInto(box);
            return 0;
        case WM_CHAR:
            // Ctrl+A selects the whole text, as in the platform's newer boxes;
            // the classic box would only beep.
            if (wParam == 1) {
                SendMessageW(box, EM_SETSEL, 0, -1);
                return 0;
            }
            break;
        case WM_SETFOCUS: {
            const LRESULT result = DefSubclassProc(box, message, wParam, lParam);
            // Only a move from another of the window's controls: the focus
            // also comes back when the window is activated or a message box
            // closes, and that is no move of the user's.
            if (ready_ && isOwnControl(reinterpret_cast<HWND>(wParam))) {
                if (component >= 0) {
                    editor_.componentGotFocus(component);
                } else {
                    editor_.hexGotFocus();
                }
            }
            return result;
        }
        case WM_KILLFOCUS: {
            const LRESULT result = DefSubclassProc(box, message, wParam, lParam);
            if (ready_ && box == control(Control::hexBox) &&
                isOwnControl(reinterpret_cast<HWND>(wParam))) {
                editor_.hexLostFocus();
            }
            return result;
        }
        case WM_LBUTTONDOWN: {
            const bool gaining = GetFocus() != box;
            const LRESULT result = DefSubclassProc(box, message, wParam, lParam);
            clickFocused_ = gaining && GetFocus() == box ? box : nullptr;
            return result;
        }
        case WM_LBUTTONUP: {
            const LRESULT result = DefSubclassProc(box, message, wParam, lParam);
            if (clickFocused_ == box) {
                clickFocused_ = nullptr;
                // The press placed the caret over the selection the focus
                // handler made; a click that dragged nothing selects as Tab does.
                const TextSelection selection = BoxSelection(box);
                const int length = GetWindowTextLengthW(box);
                if (selection.start == selection.end && length > 0) {
                    SendMessageW(box, EM_SETSEL, 0, length);
                }
            }
            return result;
        }
        case WM_NCDESTROY:
            RemoveWindowSubclass(box, &MainWindow::BoxProc, 1);
            break;
        default:
            break;
    }
    return DefSubclassProc(box, message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::SwatchProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR, DWORD_PTR selfData) {
    auto* self = reinterpret_cast<MainWindow*>(selfData);
    if (self->swatchPicker_ && self->swatchPicker_->swatchMessage(message, wParam, lParam)) {
        return message == WM_SETCURSOR ? TRUE : 0;
    }
    std::int16_t button = 0;
    switch (message) {
        case WM_LBUTTONUP:
            button = 1;
            break;
        case WM_RBUTTONUP:
            button = 2;
            break;
        case WM_MBUTTONUP:
            button = 4;
            break;
        case WM_NCDESTROY:
            RemoveWindowSubclass(hwnd, &MainWindow::SwatchProc, 1);
            break;
        default:
            break;
    }
    if (button != 0 && self->ready_) {
        const auto x = static_cast<float>(static_cast<short>(LOWORD(lParam)));
        const auto y = static_cast<float>(static_cast<short>(HIWORD(lParam)));
        self->ShowOptionsMenu(button, ShiftState(), x * self->twipsPerPixelX_,
                              y * self->twipsPerPixelY_);
        return 0;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

void MainWindow::ShowOptionsMenu(std::int16_t button, std::int16_t /*shift*/, float /*x*/,
                                 float /*y*/) {
    if (button != 2) {
        return;
    }
    POINT at{};
    GetCursorPos(&at);
    popUpOptionsMenu(at.x, at.y);
}

void MainWindow::popUpOptionsMenu(int x, int y) {
    // Without the window in front the menu would not close on a click elsewhere.
    SetForegroundWindow(hwnd_);
    TrackPopupMenu(optionsMenu_, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, x, y, 0, hwnd_,
                   nullptr);
    PostMessageW(hwnd_, WM_NULL, 0, 0);
}

void MainWindow::popUpOptionsAtSwatch() {
    RECT swatch{};
    GetWindowRect(control(Control::swatch), &swatch);
    popUpOptionsMenu((swatch.left + swatch.right) / 2, (swatch.top + swatch.bottom) / 2);
}

void MainWindow::pasteInto(HWND box) {
    const std::optional<std::u16string> clipboard = ClipboardText(box);
    if (!clipboard) {
        return;  // as the box's own paste: nothing to paste, nothing changes
    }
    const std::u16string_view pasted = PastedText(*clipboard);
    const TextSelection selection = BoxSelection(box);
    // An empty text still replaces a selection, as the box's own paste does.
    if (pasted.empty() && selection.start == selection.end) {
        return;
    }
    // Replaced as typing would: undoable, within the box's length limit, and
    // its change notice runs the editor's handler.
    const std::wstring text = ToWide(pasted);
    SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

void MainWindow::ToggleOnTop() {
    const bool checked = (GetMenuState(optionsMenu_, kMenuOnTop, MF_BYCOMMAND) & MF_CHECKED) != 0;
    CheckMenuItem(
        optionsMenu_, kMenuOnTop,
        MF_BYCOMMAND | (ToggledOnTop(checked, windowHandle()) ? MF_CHECKED : MF_UNCHECKED));
}

void MainWindow::placeTwips(HWND control, float left, float top, float width, float height) {
    MoveWindow(control, TwipsToPixels(left, twipsPerPixelX_), TwipsToPixels(top, twipsPerPixelY_),
               std::max(0, TwipsToPixels(width, twipsPerPixelX_)),
               std::max(0, TwipsToPixels(height, twipsPerPixelY_)), TRUE);
}

void MainWindow::setClientSizeTwips(float width, float height) {
    RECT outer{0, 0, TwipsToPixels(width, twipsPerPixelX_), TwipsToPixels(height, twipsPerPixelY_)};
    AdjustWindowRectForDpi(outer, kWindowStyle, kWindowExStyle, dpi_);
    SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::fitFont() {
    // The layouts' sizes are fixed in twips; the font is made to fit them,
    // never the other way: shrunk where a caption or a box's widest text
    // would touch the control in front of it or be cut off.
    LOGFONTW face{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(face), &face);
    // The system's font is made for the system's resolution, the window's
    // monitor may have another.
    face.lfHeight = MulDiv(face.lfHeight, static_cast<int>(dpi_), static_cast<int>(SystemDpi()));
    face.lfWidth = 0;
    HFONT font = CreateFontIndirectW(&face);
    if (font == nullptr) {
        return;
    }
    useFont(font);
    const std::vector<FitNeed> needs = textNeeds();
    int from = 0;
    {
        const GdiFontMeasure measure(font);
        if (FitRatio(measure, needs) < 1) {
            from = measure.pixelSize();
        }
    }
    if (from > 0) {
        const int size = LargestFittingSize(
            [&face](int pixelSize) {
                return std::make_unique<GdiFontMeasure>(CreateFontAtSize(face, pixelSize), true);
            },
            from, kSmallestPixelSize, needs);
        if (HFONT fitted = CreateFontAtSize(face, size > 0 ? size : kSmallestPixelSize)) {
            useFont(fitted);
        }
    }
}

void MainWindow::useFont(HFONT font) {
    // The window is redrawn once, after every control has the font.
    for (const ControlPlacement& place : LayoutFor(1).controls) {
        SendMessageW(control(place.control), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    // The boxes are narrow: without margins of their own (the platform
    // keeps a pixel off the edge) six hex digits fit in a legible size. A
    // new font sets a box's margins anew, so they follow it.
    for (const ControlSpec& spec : kControls) {
        if (spec.kind == ControlKind::box) {
            SendMessageW(control(spec.control), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                         MAKELPARAM(0, 0));
        }
    }
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    if (font_ != nullptr) {
        DeleteObject(font_);
    }
    font_ = font;
}

std::vector<FitNeed> MainWindow::textNeeds() const {
    // The frames the platform's controls draw around their text, at 96 dots
    // per inch: a sunken box edge; a button's edge and focus rectangle; a
    // radio button's circle and the gap after it.
    const auto scaled = [this](int pixels) { return MulDiv(pixels, static_cast<int>(dpi_), 96); };
    const int boxEdge = scaled(2);
    // Across, a box keeps its edges, its margins and what the platform adds
    // to them off its text, the same for every width: read from a placed
    // box. One more pixel for the caret behind the text.
    RECT box{};
    GetWindowRect(control(Control::hexBox), &box);
    RECT format{};
    SendMessageW(control(Control::hexBox), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    int boxInset = (box.right - box.left) - (format.right - format.left);
    if (box.right <= box.left || format.right <= format.left || boxInset < 0) {
        boxInset = 2 * boxEdge + 2;  // a pixel off each edge
    }
    constexpr int kCaretWidth = 1;
    const int buttonFrame = scaled(3);
    const int radioIndent = scaled(17);
    std::vector<FitNeed> needs;
    for (const TextPlace& place : TextPlaces({twipsPerPixelX_, twipsPerPixelY_})) {
        const PixelRect& rect = place.rect;
        // Cut where a control in front reaches over it from the right, with
        // a pixel of space before it.
        const int right =
            place.coveredFrom >= 0 ? std::min(rect.right(), place.coveredFrom - 1) : rect.right();
        FitNeed need;
        need.text = std::u16string(place.caption);
        need.roomWidth = right - rect.left;
        need.roomHeight = rect.height;
        need.maxCharacters = place.widestCharacters;
        need.hexDigits = place.hexDigits;
        switch (SpecOf(place.control).kind) {
            case ControlKind::box:
                need.roomWidth -= boxInset + kCaretWidth;
                need.roomHeight -= 2 * boxEdge;
                break;
            case ControlKind::option:
                need.roomWidth -= radioIndent;
                break;
            case ControlKind::button:
                need.roomWidth -= 2 * buttonFrame;
                need.roomHeight -= 2 * buttonFrame;
                break;
            default:
                break;
        }
        needs.push_back(std::move(need));
    }
    return needs;
}

void MainWindow::useResolution(UINT dpi) {
    dpi_ = dpi > 0 ? dpi : SystemDpi();
    twipsPerPixelX_ = TwipsPerPixelAt(static_cast<float>(dpi_));
    twipsPerPixelY_ = twipsPerPixelX_;
    separatorLine_->setFactors(twipsPerPixelX_, twipsPerPixelY_);
    ApplyLayout(layout_);
    fitFont();
}

void MainWindow::ApplyLayout(std::int16_t index) {
    layout_ = EffectiveLayoutIndex(index);
    const Layout& layout = LayoutFor(index);
    setClientSizeTwips(layout.clientWidth, layout.clientHeight);
    for (const ControlPlacement& place : layout.controls) {
        HWND control = this->control(place.control);
        if (!place.caption.empty()) {
            SetWindowTextW(control, ToWide(place.caption).c_str());
        }
        if (place.control == Control::separatorLine) {
            // Place and size as one change, so that the separator ends with
            // the layout's values rather than a stub of its old thickness.
            separatorLine_->setGeometryTwips(place.left, place.top, place.width, place.height);
        } else {
            placeTwips(control, place.left, place.top, place.width, place.height);
        }
        ShowWindow(control, SW_SHOWNA);
    }
    clipToStackingOrder();
    for (const MenuItemSpec& item : kMenuItems) {
        if (item.layout > 0) {
            CheckMenuItem(optionsMenu_, MenuId(item),
                          MF_BYCOMMAND | (item.layout == layout_ ? MF_CHECKED : MF_UNCHECKED));
        }
    }
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void MainWindow::clipToStackingOrder() {
    // The option buttons reach under the boxes to their right, and the row
    // captions under their Fill buttons, where they have nothing to show:
    // they end where their neighbour begins. (A region would do as well,
    // but the controls repaint through a plain device context, which wine
    // does not clip to the region.)
    const TwipsPerPixel factors{twipsPerPixelX_, twipsPerPixelY_};
    const Layout& layout = LayoutFor(layout_);
    for (const ControlPlacement& place : layout.controls) {
        const ControlKind kind = SpecOf(place.control).kind;
        const int cover = CoveredFrom(layout, place.control, factors);
        if ((kind == ControlKind::option || kind == ControlKind::label) && cover >= 0) {
            const PixelRect rect = PixelsOf(place, factors);
            MoveWindow(control(place.control), rect.left, rect.top, cover - rect.left, rect.height,
                       TRUE);
        }
    }
    // Front to back.
    std::array<HWND, kControlCount> stack{};
    std::transform(kBackToFront.rbegin(), kBackToFront.rend(), stack.begin(),
                   [this](Control which) { return control(which); });
    RECT rects[kControlCount];
    for (std::size_t i = 0; i < std::size(stack); ++i) {
        GetWindowRect(stack[i], &rects[i]);
        MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&rects[i]), 2);
    }
    for (std::size_t i = 0; i < std::size(stack); ++i) {
        const RECT& own = rects[i];
        HRGN region = nullptr;
        for (std::size_t j = 0; j < i; ++j) {
            RECT shared;
            if (!IntersectRect(&shared, &own, &rects[j])) {
                continue;
            }
            if (region == nullptr) {
                region = CreateRectRgn(0, 0, own.right - own.left, own.bottom - own.top);
            }
            HRGN cut = CreateRectRgn(shared.left - own.left, shared.top - own.top,
                                     shared.right - own.left, shared.bottom - own.top);
            CombineRgn(region, region, cut, RGN_DIFF);
            DeleteObject(cut);
        }
        // The window owns the region from here on (null restores the full rectangle).
        SetWindowRgn(stack[i], region, TRUE);
    }
}

void MainWindow::setCaption(std::u16string_view caption) {
    SetWindowTextW(hwnd_, ToWide(caption).c_str());
}

std::uintptr_t MainWindow::windowHandle() const {
    return reinterpret_cast<std::uintptr_t>(hwnd_);
}

void MainWindow::SetOnTop(std::uintptr_t handle) {
    tintwick::SetOnTop(handle);
}

void MainWindow::setLeftTwips(float twips) {
    const int left = LimitedPixels(twips, twipsPerPixelX_);
    moveOuterEdge(&left, nullptr);
}

void MainWindow::setTopTwips(float twips) {
    const int top = LimitedPixels(twips, twipsPerPixelY_);
    moveOuterEdge(nullptr, &top);
}

void MainWindow::moveOuterEdge(const int* left, const int* top) {
    RECT outer{};
    GetWindowRect(hwnd_, &outer);
    SetWindowPos(hwnd_, nullptr, left != nullptr ? *left : outer.left,
                 top != nullptr ? *top : outer.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::showUsageMessage(std::u16string_view title, std::u16string_view text) {
    MessageBoxW(nullptr, ToWide(text).c_str(), ToWide(title).c_str(), MB_OK | MB_ICONINFORMATION);
}

void MainWindow::closeWindow() {
    if (hwnd_ != nullptr && IsWindow(hwnd_)) {
        DestroyWindow(hwnd_);
    }
}

int MainWindow::componentIndexOf(HWND box) const {
    for (int i = 0; i < 3; ++i) {
        if (control(kComponentBoxes[i]) == box) {
            return i;
        }
    }
    return -1;
}

bool MainWindow::isOwnControl(HWND window) const {
    return window != nullptr && hwnd_ != nullptr && IsChild(hwnd_, window);
}

void MainWindow::writeBox(HWND box, std::u16string_view text) {
    // The box would announce even an identical text as a change; only a
    // real change counts, and its handler runs right here inside the write.
    const std::u16string before = WindowText(box);
    if (before == text) {
        return;
    }
    // A text set from code puts the box's caret at the front; in the box the
    // user is editing, the caret and selection are carried through instead.
    const bool editing = GetFocus() == box;
    const TextSelection selection = editing ? BoxSelection(box) : TextSelection{};
    HWND const outer = writing_;
    writing_ = box;
    SetWindowTextW(box, ToWide(text).c_str());
    writing_ = outer;
    if (ready_) {
        const int component = componentIndexOf(box);
        if (component >= 0) {
            editor_.componentChange(component);
        } else {
            editor_.hexChange();
        }
    }
    if (editing) {
        // The handler may have rewritten the box again: mapped from what the
        // user's edit left to what the box holds now.
        const TextSelection mapped = SelectionAfterRewrite(before, WindowText(box), selection);
        SendMessageW(box, EM_SETSEL, static_cast<WPARAM>(mapped.start),
                     static_cast<LPARAM>(mapped.end));
    }
}

std::u16string MainWindow::boxText(Control box) const {
    return WindowText(control(box));
}

void MainWindow::writeBoxText(Control box, std::u16string_view text) {
    writeBox(control(box), text);
}

void MainWindow::selectBoxText(Control box, int start, int length) {
    SendMessageW(control(box), EM_SETSEL, start, start + length);
}

void MainWindow::setSwatchColor(std::uint32_t colorValue) {
    // The swatch value has red in the lowest byte, as COLORREF does.
    HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(colorValue & 0xFFFFFF));
    if (brush == nullptr) {
        return;
    }
    if (swatchBrush_ != nullptr) {
        DeleteObject(swatchBrush_);
    }
    swatchBrush_ = brush;
    InvalidateRect(control(Control::swatch), nullptr, TRUE);
}

bool MainWindow::isOptionChosen(Control option) const {
    return SendMessageW(control(option), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void MainWindow::chooseOption(Control option) {
    // A check set from code clears no other option by itself.
    for (const ControlSpec& spec : kControls) {
        if (spec.kind == ControlKind::option) {
            SendMessageW(control(spec.control), BM_SETCHECK,
                         spec.control == option ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
}

void MainWindow::showInvalidHexMessage(std::u16string_view text) {
    MessageBoxW(hwnd_, ToWide(text).c_str(), kTitle, MB_OK);
}

}  // namespace tintwick::win32

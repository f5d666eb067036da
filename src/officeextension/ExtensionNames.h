#pragma once

// What the bridge and the extension it needs in LibreOffice both name: the
// service that makes a Set's undo step, and the file users install.
namespace tintwick {

inline constexpr char kSetUndoActionService[] = "org.tintwick.SetUndoAction";
inline constexpr char kSelectionReaderService[] = "org.tintwick.SelectionReader";
inline constexpr char kControllerLockService[] = "org.tintwick.ControllerLock";
inline constexpr char16_t kExtensionFile[] = u"tintwick.oxt";

}  // namespace tintwick

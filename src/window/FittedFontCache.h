#pragma once

#include <QByteArray>
#include <QFont>
#include <QString>
#include <QWidget>
#include <optional>

#include "form/Twips.h"

namespace tintwick {

// The font fitted to the layouts at an earlier start, remembered in the
// user's cache folder for the conditions that decided it: the window's
// font, the screen's resolution, the style, the layouts' pixel sizes, the
// toolkit, the program's build and the font configuration (fontconfig's
// files and caches). Fitting measures the default family at several sizes
// and usually loads a second family's face; a start under the same
// conditions takes the result without measuring anything.
//
// The cache only ever saves time: a missing, unreadable, corrupt or stale
// file is ignored, a remembered family that is no longer installed is not
// taken, and a file that cannot be written is left alone.
class FittedFontCache {
  public:
    // Takes the conditions as they are now: `window`'s font (the one to be
    // fitted) and resolution, and the layouts at `factors`.
    FittedFontCache(const QWidget& window, TwipsPerPixel factors);

    // The font remembered for these conditions, if any.
    std::optional<QFont> lookup() const;
    // Remembers `fitted` for these conditions, replacing whatever was there.
    void store(const QFont& fitted) const;

    // Where the cache file is; empty when there is no cache folder.
    static QString filePath();

  private:
    QFont base_;
    QByteArray key_;
};

}  // namespace tintwick

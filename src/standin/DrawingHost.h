#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "automation/HostColor.h"
#include "standin/DrawingDocument.h"
#include "standin/HostChange.h"

namespace tintwick {

// The stand-in drawing application: its documents, which one is current, and
// its application-wide settings. Its automation objects (StandInClassFactory)
// are views onto it, so a program that shows this host and the exchange see
// the same data. Keep it in a shared_ptr: the objects hold it weakly and
// report "gone away" once it is destroyed.
class DrawingHost {
  public:
    using Listener = std::function<void(const HostChange&)>;

    DrawingHost() = default;
    DrawingHost(const DrawingHost&) = delete;
    DrawingHost& operator=(const DrawingHost&) = delete;

    // Opens a new, empty document and makes it the current one.
    DrawingDocument& newDocument(std::u16string name);
    // The current document passes to the most recently opened one left.
    bool closeDocument(DocumentId id);
    bool setCurrentDocument(DocumentId id);
    DrawingDocument* currentDocument();
    DrawingDocument* document(DocumentId id);
    std::vector<DocumentId> documentIds() const;

    // The application window's visibility. The automation switch StartSwitch
    // turns it on (a host started for automation may start hidden).
    bool visible() const { return visible_; }
    void setVisible(bool visible);

    // What a colour newly created by a client holds. RGB black unless set.
    const HostColor& freshColor() const { return freshColor_; }
    void setFreshColor(const HostColor& color) { freshColor_ = color; }

    // Listeners run after each change, in the order they were added. The
    // returned number removes the listener again.
    int addListener(Listener listener);
    void removeListener(int token);

    // Automation objects handed out and not yet released by the clients.
    std::int64_t liveObjectCount() const { return liveObjects_; }
    void objectCreated() { ++liveObjects_; }
    void objectReleased() { --liveObjects_; }

  private:
    void notify(const HostChange& change);

    std::vector<std::unique_ptr<DrawingDocument>> documents_;
    DocumentId current_ = 0;
    DocumentId nextDocumentId_ = 1;
    bool visible_ = false;
    HostColor freshColor_ = RgbColor(0, 0, 0);
    std::vector<std::pair<int, Listener>> listeners_;
    int nextListener_ = 1;
    std::int64_t liveObjects_ = 0;
};

}  // namespace tintwick

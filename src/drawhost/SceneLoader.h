#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

#include "standin/DrawingHost.h"
#include "standin/DrawingShape.h"

namespace tintwick {

// A document as a scene file describes it: shapes back to front and which of
// them start selected (as positions in `shapes`).
struct Scene {
    QString documentName;
    std::vector<Shape> shapes;
    std::vector<std::size_t> selection;
};

// A scene, or one line saying what is wrong with the input.
struct SceneResult {
    std::optional<Scene> scene;
    QString error;
};

// Reads scenes from JSON. Everything is checked: unknown keys are an error
// (a misspelt key would otherwise be silently dropped), every number must be
// of the right type and in its range, and colour components must fit the
// model they are given in. docs/scene-format.md describes the format.
class SceneLoader {
  public:
    // Files larger than this are refused before they are parsed.
    static constexpr qint64 kMaxFileSize = qint64{1024} * 1024;

    // Error texts name the place, e.g. `shape 3: "fill.color.model" must be a
    // whole number from 1 to 13`.
    // A scene without a "document" name gets `defaultName`.
    static SceneResult parse(const QByteArray& json,
                             const QString& defaultName = QStringLiteral("Untitled"));
    // Error texts start with the path as given, e.g. `scene.json: ...`. The
    // document is named after the file unless the scene names it.
    static SceneResult readFile(const QString& path);
    // Opens the scene as a new current document of `host`.
    static DrawingDocument& apply(const Scene& scene, DrawingHost& host);
};

}  // namespace tintwick

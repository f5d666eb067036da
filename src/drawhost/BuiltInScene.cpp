/*
 * Supplies a ready-made drawing as JSON text and as a parsed Scene. The text goes through
 * SceneLoader::parse like other scene JSON, so an edit to it has to satisfy the loader, and a
 * mistake shows up when BuiltInScene is first called, not when the program is built.
 */
#include "drawhost/BuiltInScene.h"

#include <QtGlobal>

namespace tintwick {

// Fills of kind 1 carry a "color", the one of kind 2 a "gradient" list and the one of kind 0
// neither; a shape may leave out "outline". The number of components depends on the model: three
// for 5, four for 2, one for 9. "Overlap" spans 90 to 190 across and 180 to 280 down, so its
// bounds cut into the red and orange squares, the grey slab and the spot badge, all listed before
// it. The bounds of all shapes lie within 20 to 560 across and 10 to 390 down.
QByteArray BuiltInSceneJson() {
    // The raw string ends at its json delimiter, so the quotes and brackets inside need no
    // escaping.
    return QByteArrayLiteral(R"json({
  "document": "Sampler",
  "shapes": [
    {"kind": "rectangle", "name": "Banner", "bounds": {"left": 20, "top": 20, "width": 420, "height": 60},
     "fill": {"kind": 2, "gradient": [{"model": 5, "components": [255, 200, 0]},
                                      {"model": 5, "components": [230, 40, 40]}]},
     "outline": {"kind": 1, "color": {"model": 5, "components": [60, 60, 60]}, "width": 2}},
    {"kind": "ellipse", "name": "Sun", "bounds": {"left": 470, "top": 10, "width": 90, "height": 90},
     "fill": {"kind": 1, "color": {"model": 2, "components": [0, 20, 100, 0]}}},
    {"kind": "rectangle", "name": "Red square", "bounds": {"left": 20, "top": 110, "width": 110, "height": 110},
     "fill": {"kind": 1, "color": {"model": 5, "components": [220, 40, 40]}},
     "outline": {"kind": 1, "color": {"model": 5, "components": [0, 0, 0]}, "width": 1}},
    {"kind": "rectangle", "name": "Orange square", "bounds": {"left": 150, "top": 110, "width": 110, "height": 110},
     "fill": {"kind": 1, "color": {"model": 2, "components": [0, 60, 100, 0]}}},
    {"kind": "ellipse", "name": "Green disc", "bounds": {"left": 280, "top": 110, "width": 110, "height": 110},
     "fill": {"kind": 1, "color": {"model": 6, "components": [120, 70, 70]}},
     "outline": {"kind": 1, "color": {"model": 5, "components": [20, 60, 20]}, "width": 3}},
    {"kind": "ellipse", "name": "Lab blob", "bounds": {"left": 410, "top": 120, "width": 150, "height": 100},
     "fill": {"kind": 1, "color": {"model": 12, "components": [600, -300, 400]}}},
    {"kind": "rectangle", "name": "Grey slab", "bounds": {"left": 20, "top": 240, "width": 110, "height": 110},
     "fill": {"kind": 1, "color": {"model": 9, "components": [128]}},
     "outline": {"kind": 1, "color": {"model": 5, "components": [0, 0, 0]}, "width": 1}},
    {"kind": "ellipse", "name": "Spot badge", "bounds": {"left": 150, "top": 240, "width": 110, "height": 110},
     "fill": {"kind": 1, "color": {"model": 25, "components": [1]}},
     "outline": {"kind": 1, "color": {"model": 1, "components": [3]}, "width": 4}},
    {"kind": "rectangle", "name": "HLS tile", "bounds": {"left": 280, "top": 240, "width": 110, "height": 110},
     "fill": {"kind": 1, "color": {"model": 7, "components": [280, 55, 60]}}},
    {"kind": "rectangle", "name": "CMY tile", "bounds": {"left": 410, "top": 240, "width": 70, "height": 110},
     "fill": {"kind": 1, "color": {"model": 4, "components": [0, 200, 100]}},
     "outline": {"kind": 1, "color": {"model": 9, "components": [40]}, "width": 1}},
    {"kind": "rectangle", "name": "User ink tile", "bounds": {"left": 490, "top": 240, "width": 70, "height": 110},
     "fill": {"kind": 1, "color": {"model": 22, "components": [7]}},
     "outline": {"kind": 1, "color": {"model": 5, "components": [0, 0, 0]}, "width": 1}},
    {"kind": "ellipse", "name": "Overlap", "bounds": {"left": 90, "top": 180, "width": 100, "height": 100},
     "fill": {"kind": 1, "color": {"model": 11, "components": [150, 60, -20]}},
     "outline": {"kind": 1, "color": {"model": 5, "components": [255, 255, 255]}, "width": 2}},
    {"kind": "rectangle", "name": "Frame", "bounds": {"left": 20, "top": 370, "width": 540, "height": 20},
     "fill": {"kind": 0},
     "outline": {"kind": 1, "color": {"model": 5, "components": [0, 0, 160]}, "width": 2}}
  ]
})json");
}

Scene BuiltInScene() {
    SceneResult result = SceneLoader::parse(BuiltInSceneJson());
    // The text is fixed, so a failure means that it and the loader no longer agree. qFatal ends
    // the program with the loader's message, which is why the scene can be dereferenced below
    // without another check.
    if (!result.scene) {
        qFatal("built-in scene: %s", qPrintable(result.error));
    }
    // Moves the scene out of the local result instead of copying its shapes.
    return std::move(*result.scene);
}

}  // namespace tintwick

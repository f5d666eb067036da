#pragma once

#include <QByteArray>

#include "drawhost/SceneLoader.h"

namespace tintwick {

// The document the drawing host opens without --scene, as scene JSON: a
// dozen rectangles and ellipses with uniform fills in many colour models, a
// fountain fill, a shape without fill, shapes with and without outlines, and
// shapes overlapping so that "topmost" matters.
QByteArray BuiltInSceneJson();
Scene BuiltInScene();

}  // namespace tintwick

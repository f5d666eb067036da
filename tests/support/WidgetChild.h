#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

namespace tintwick::test {

// The named child of a window; a test cannot go on without it.
template <class T>
T* Child(const QObject* parent, const QString& name) {
    T* child = parent->findChild<T*>(name);
    if (child == nullptr) {
        qFatal("no child %s", qPrintable(name));
    }
    return child;
}

}  // namespace tintwick::test

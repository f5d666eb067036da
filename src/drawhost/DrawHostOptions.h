#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tintwick {

// The drawing host's command line.
struct DrawHostOptions {
    bool help = false;
    bool noBus = false;
    std::optional<QString> scene;
    QString error;  // one line; empty when the command line is good
};

// `arguments` without the program's name. --help wins wherever it stands;
// otherwise the first problem is reported.
DrawHostOptions ParseDrawHostOptions(const QStringList& arguments);

// What --help prints.
QString DrawHostUsage();

}  // namespace tintwick

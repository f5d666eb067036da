#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tintwick {

// The LibreOffice bridge's command line.
struct BridgeOptions {
    bool help = false;
    std::optional<QString> pipe;     // the UNO pipe's name; the user's own by default
    std::optional<QString> profile;  // a LibreOffice user profile folder, for an office it starts
    std::optional<QString> file;     // the document an office it starts opens
    QString error;                   // one line; empty when the command line is good
};

// `arguments` without the program's name. --help wins wherever it stands;
// otherwise the first problem is reported.
BridgeOptions ParseBridgeOptions(const QStringList& arguments);

// What --help prints.
QString BridgeUsage();

}  // namespace tintwick

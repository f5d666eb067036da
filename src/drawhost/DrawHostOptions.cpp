/*
 * Reads the command line in one pass from left to right and holds the text for --help. Parsing
 * goes on after a problem, because a --help further along still has to be found. Only the form of
 * the arguments is checked here: a scene file is neither opened nor looked for.
 */
#include "drawhost/DrawHostOptions.h"

#include "messagetext/MessageText.h"

namespace tintwick {

DrawHostOptions ParseDrawHostOptions(const QStringList& arguments) {
    DrawHostOptions options;
    const auto problem = [&options](const QString& text) {
        // The first problem stays: `--bad --scene` reports the unknown option, not the file name
        // left out.
        if (options.error.isEmpty()) {
            options.error = text + QStringLiteral(" (see --help)");
        }
    };
    const auto setScene = [&](const QString& file) {
        if (options.scene) {
            problem(QStringLiteral("--scene is given more than once"));
        } else if (file.isEmpty()) {
            problem(QStringLiteral("--scene needs a file name"));
        } else {
            options.scene = file;
        }
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            options.help = true;
        } else if (argument == QLatin1String("--no-bus")) {
            options.noBus = true;
        } else if (argument == QLatin1String("--scene")) {
            // An option after --scene means the file name was left out.
            const bool hasValue =
                i + 1 < arguments.size() && !arguments[i + 1].startsWith(QLatin1String("--"));
            // Moving i takes the file name out of the loop, which would otherwise report it as an
            // unexpected argument.
            setScene(hasValue ? arguments[++i] : QString());
        } else if (argument.startsWith(QLatin1String("--scene="))) {
            // 8 is the length of `--scene=`. A bare `--scene=` gives an empty name, which setScene
            // refuses.
            setScene(argument.mid(8));
        } else if (argument.startsWith(QLatin1Char('-'))) {
            problem(QStringLiteral("unknown option ") + QuotedText(argument));
        } else {
            problem(QStringLiteral("unexpected argument ") + QuotedText(argument));
        }
    }
    // Only the error is dropped; a scene or --no-bus already read stays set.
    if (options.help) {
        options.error.clear();
    }
    return options;
}

QString DrawHostUsage() {
    return QStringLiteral(
        "Usage: tintwick-drawhost [--scene FILE] [--no-bus]\n"
        "The stand-in drawing application that Tintwick exchanges colors with.\n"
        "\n"
        "  --scene FILE  open the document described in FILE (JSON, at most 1 MiB)\n"
        "                instead of the built-in one\n"
        "  --no-bus      do not offer the drawing host on the session bus\n"
        "  -h, --help    show this text and exit\n");
}

}  // namespace tintwick

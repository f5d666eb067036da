/*
 * Turns the command line into a BridgeOptions in one pass from left to right, and holds the text
 * that --help prints. Two helpers share the options being filled: one records a problem, the other
 * takes an option's value and may move the loop's index past it. Parsing goes on after a problem,
 * so a later --help is still found and clears the error.
 */
#include "libreoffice/BridgeOptions.h"

#include "messagetext/MessageText.h"
#include "officeextension/ExtensionNames.h"

namespace tintwick {

BridgeOptions ParseBridgeOptions(const QStringList& arguments) {
    BridgeOptions options;
    // Keeps the first problem: later calls leave a non-empty error as it is.
    const auto problem = [&options](const QString& text) {
        if (options.error.isEmpty()) {
            options.error = text + QStringLiteral(" (see --help)");
        }
    };
    // Takes both --pipe NAME and --pipe=NAME; in the first form i moves on to the value, so that
    // the caller's loop does not read it as a file.
    const auto value = [&](qsizetype& i, const QString& option, std::optional<QString>& into) {
        const QString& argument = arguments[i];
        QString text;
        if (argument == option) {
            // A following argument with two dashes is left for the loop to parse as an option of
            // its own; one with a single dash is taken as the value.
            if (i + 1 >= arguments.size() || arguments[i + 1].startsWith(QLatin1String("--"))) {
                problem(option + QStringLiteral(" needs a value"));
                return;
            }
            text = arguments[++i];
        } else {
            // Skips the option and its '=': for --pipe=abc that is 7 characters, leaving abc.
            text = argument.mid(option.size() + 1);
        }
        // A repeated option keeps its first value.
        if (into) {
            problem(option + QStringLiteral(" is given more than once"));
        } else if (text.isEmpty()) {
            problem(option + QStringLiteral(" needs a value"));
        } else {
            into = text;
        }
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const auto is = [&argument](const char* option) {
            const QLatin1String name(option);
            // An argument such as --pipes matches neither form and ends up as an unknown option.
            return argument == name || argument.startsWith(name + QLatin1Char('='));
        };
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            options.help = true;
        } else if (is("--pipe")) {
            value(i, QStringLiteral("--pipe"), options.pipe);
            if (options.pipe && options.pipe->size() > qsizetype(kLongestPipeName)) {
                problem(QStringLiteral("--pipe takes a name of at most %1 characters, not %2")
                            .arg(qsizetype(kLongestPipeName))
                            .arg(options.pipe->size()));
            } else if (options.pipe && !IsPipeName(options.pipe->toStdString())) {
                problem(
                    QStringLiteral("--pipe takes letters, digits, '_', '.' and '-' only, not ") +
                    QuotedText(*options.pipe));
            }
        } else if (is("--profile")) {
            value(i, QStringLiteral("--profile"), options.profile);
        } else if (argument.startsWith(QLatin1Char('-'))) {
            problem(QStringLiteral("unknown option ") + QuotedText(argument));
        } else if (options.file) {
            problem(QStringLiteral("unexpected argument ") + QuotedText(argument));
        } else {
            options.file = argument;
        }
    }
    if (options.help) {
        options.error.clear();
    }
    return options;
}

QString BridgeUsage() {
    return QStringLiteral(
        "Usage: tintwick-libreoffice [--pipe NAME] [--profile DIR] [FILE]\n"
        "Offers the shapes of LibreOffice Draw and Impress to Tintwick on the session bus.\n"
        "Connects to the LibreOffice listening on the pipe, waiting for one that is\n"
        "still starting; when none runs, starts LibreOffice listening there, with\n"
        "FILE or a new drawing.\n"
        "\n"
        "  --pipe NAME    the UNO pipe's name (default $TINTWICK_OFFICE_PIPE, else\n"
        "                 tintwick-<user id>)\n"
        "  --profile DIR  the user profile folder of the LibreOffice to find or start\n"
        "  -h, --help     show this text and exit\n");
}

}  // namespace tintwick

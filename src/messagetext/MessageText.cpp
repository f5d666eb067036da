/*
 * Makes text of unknown content fit on one line of a message, one UTF-16 unit at a time. Both
 * public functions pass each unit through AppendEscaped; QuotedText also adds the quotes and the
 * backslashes that keep them unambiguous.
 */
#include "messagetext/MessageText.h"

namespace tintwick {
namespace {

void AppendEscaped(QString& out, QChar c) {
    switch (c.unicode()) {
        case '\n':
            out += QLatin1String("\\n");
            return;
        case '\r':
            out += QLatin1String("\\r");
            return;
        case '\t':
            out += QLatin1String("\\t");
            return;
        default:
            break;
    }
    // Direction controls too: on a terminal that reorders text they would
    // turn the rest of the line around.
    const char16_t u = c.unicode();
    const bool directionControl = u == 0x061C || u == 0x200E || u == 0x200F ||
                                  (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
    if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
        c == QChar::ParagraphSeparator || directionControl) {
        out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    } else {
        out += c;
    }
}

}  // namespace

QString QuotedText(const QString& text) {
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        // The character itself still follows from AppendEscaped, so a typed backslash and n come
        // out as \\n, distinct from a real line break's \n.
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
        }
        AppendEscaped(out, c);
    }
    out += QLatin1Char('"');
    return out;
}

// Backslashes stay as they are, so a message that holds QuotedText's output is not escaped twice.
QString OneLine(const QString& message) {
    QString out;
    out.reserve(message.size());
    for (QChar c : message) {
        AppendEscaped(out, c);
    }
    return out;
}

}  // namespace tintwick

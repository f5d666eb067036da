#pragma once

#include <QString>

namespace tintwick {

// Text from a file or the command line inside a message: in double quotes,
// with quotes, backslashes, control characters and direction controls
// escaped, so that the message stays one line, reads in order and says
// exactly what was there.
QString QuotedText(const QString& text);

// The message with every control character and direction control escaped:
// an error goes to the terminal as exactly one line, in order, whatever the
// file name or file held.
QString OneLine(const QString& message);

}  // namespace tintwick

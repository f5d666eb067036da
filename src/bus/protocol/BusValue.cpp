/*
 * Converts between BusValue and a D-Bus variant, one alternative to one signature letter: b, i, d,
 * s and o, with y for the empty value. The writer and the reader hold this mapping separately, so
 * a new alternative needs a case in both. Text is UTF-16 in a BusValue and UTF-8 in the message.
 * The path check at the end looks at spelling alone and says nothing about whether the object
 * exists.
 */
#include "bus/protocol/BusValue.h"

#include "bus/protocol/BusNames.h"

namespace tintwick {

// The && chains stop at the first failure and can leave the v open, so a message must be given up
// after false.
bool AppendBusValue(BusMessage& message, const BusValue& value) {
    struct Visitor {
        BusMessage& m;
        bool operator()(std::monostate) const {
            // D-Bus has no null type, so a byte of 0 stands for the empty value; ReadBusValue
            // takes it back as std::monostate.
            const std::uint8_t nothing = 0;
            return m.open('v', "y") && sd_bus_message_append_basic(m.get(), 'y', &nothing) >= 0 &&
                   m.close();
        }
        bool operator()(bool b) const { return m.open('v', "b") && m.addBool(b) && m.close(); }
        bool operator()(std::int32_t i) const {
            return m.open('v', "i") && m.addInt(i) && m.close();
        }
        bool operator()(double d) const { return m.open('v', "d") && m.addDouble(d) && m.close(); }
        bool operator()(const std::u16string& s) const {
            return m.open('v', "s") && m.addText(ToUtf8(s)) && m.close();
        }
        bool operator()(const BusObjectPath& p) const {
            return m.open('v', "o") && m.addPath(p.path) && m.close();
        }
    };
    return std::visit(Visitor{message}, value);
}

std::optional<BusValue> ReadBusValue(BusMessage& message) {
    std::string contents;
    // Nothing is consumed here, so the caller can still read the value as another type.
    if (message.peek(&contents) != 'v') {
        return std::nullopt;
    }
    std::optional<BusValue> value;
    // One letter means a basic type or a nested v. Longer contents such as "as" or "(ii)" are not
    // entered but skipped whole below.
    if (contents.size() == 1 && message.enter('v', contents.c_str())) {
        switch (contents[0]) {
            case 'b': {
                bool b = false;
                if (message.readBool(b)) {
                    value = BusValue(b);
                }
                break;
            }
            case 'i': {
                std::int32_t i = 0;
                if (message.readInt(i)) {
                    value = BusValue(i);
                }
                break;
            }
            case 'd': {
                double d = 0;
                if (message.readDouble(d)) {
                    value = BusValue(d);
                }
                break;
            }
            case 's': {
                std::string s;
                if (message.readText(s)) {
                    value = BusValue(FromUtf8(s));
                }
                break;
            }
            case 'o': {
                std::string p;
                if (message.readPath(p)) {
                    value = BusValue(BusObjectPath{std::move(p)});
                }
                break;
            }
            case 'y': {
                std::uint8_t y = 1;
                // A byte of 5 is read past but gives no value.
                if (message.readByte(y) && y == 0) {
                    value = BusValue(std::monostate{});
                }
                break;
            }
            default:
                // A letter outside the protocol, such as x, must be skipped before exit() can
                // leave the v.
                message.skipNext();
                break;
        }
        // Leaving the v puts the position on the value after it; a failed read above has left
        // `value` empty.
        message.exit();
        return value;
    }
    message.skipNext();
    return std::nullopt;
}

bool IsBusObjectPath(std::string_view path) {
    // The host numbers its objects; anything else under the prefix (deeper
    // paths, names) is not one it handed out.
    const std::string_view prefix = bus::kObjectPathPrefix;
    if (!path.starts_with(prefix) || path.size() == prefix.size()) {
        // The bare prefix has no number: "/org/tintwick/Object/" fails, "/org/tintwick/Object/12"
        // passes and "/org/tintwick/Object/1/2" fails at its last slash. The count of digits is
        // not limited, so converting the number needs its own range check.
        return false;
    }
    for (std::size_t i = prefix.size(); i < path.size(); ++i) {
        if (path[i] < '0' || path[i] > '9') {
            return false;
        }
    }
    return true;
}

}  // namespace tintwick

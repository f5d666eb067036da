/*
 * Wraps the sd-bus calls for one D-Bus message and turns their integer results into bools and
 * string views. Header getters test for a null message_ first and then give an empty view or
 * false, while appending and reading pass message_ straight on. Values go in and come out in order
 * through a position sd-bus keeps inside the message, so copies of a BusMessage, which share that
 * message, share the position too. A container opened with open() has to be closed with close(),
 * and enter() pairs with exit() in the same way.
 */
#include "bus/protocol/BusMessage.h"

#include <QString>

namespace tintwick {
namespace {

// A string_view must not be built from a null pointer, and sd-bus gives null for an absent header
// field. The view borrows the message's memory, so it must not outlive the message.
std::string_view View(const char* text) {
    return text ? std::string_view(text) : std::string_view();
}

// Stays 0 for a null message, which equals none of the three type constants, so isMethodCall,
// isReturn and isError are all false then.
std::uint8_t Type(sd_bus_message* message) {
    std::uint8_t type = 0;
    if (message) {
        sd_bus_message_get_type(message, &type);
    }
    return type;
}

}  // namespace

bool BusMessage::isMethodCall() const {
    return Type(message_) == SD_BUS_MESSAGE_METHOD_CALL;
}
bool BusMessage::isReturn() const {
    return Type(message_) == SD_BUS_MESSAGE_METHOD_RETURN;
}
bool BusMessage::isError() const {
    return Type(message_) == SD_BUS_MESSAGE_METHOD_ERROR;
}

std::string_view BusMessage::path() const {
    return message_ ? View(sd_bus_message_get_path(message_)) : std::string_view();
}
std::string_view BusMessage::interface() const {
    return message_ ? View(sd_bus_message_get_interface(message_)) : std::string_view();
}
std::string_view BusMessage::member() const {
    return message_ ? View(sd_bus_message_get_member(message_)) : std::string_view();
}
std::string_view BusMessage::sender() const {
    return message_ ? View(sd_bus_message_get_sender(message_)) : std::string_view();
}
std::string_view BusMessage::signature() const {
    // The 1 asks for the signature of the whole message, whatever container is being read at the
    // moment.
    return message_ ? View(sd_bus_message_get_signature(message_, 1)) : std::string_view();
}
std::string_view BusMessage::errorName() const {
    const sd_bus_error* error = message_ ? sd_bus_message_get_error(message_) : nullptr;
    return error ? View(error->name) : std::string_view();
}
std::string_view BusMessage::errorText() const {
    const sd_bus_error* error = message_ ? sd_bus_message_get_error(message_) : nullptr;
    return error ? View(error->message) : std::string_view();
}
bool BusMessage::expectsReply() const {
    return message_ && sd_bus_message_get_expect_reply(message_) > 0;
}

bool BusMessage::addBool(bool value) {
    // sd-bus reads an int through the pointer for 'b'; the address of a one-byte bool would make
    // it read past the variable.
    const int b = value ? 1 : 0;
    return sd_bus_message_append_basic(message_, 'b', &b) >= 0;
}
bool BusMessage::addInt(std::int32_t value) {
    return sd_bus_message_append_basic(message_, 'i', &value) >= 0;
}
bool BusMessage::addDouble(double value) {
    return sd_bus_message_append_basic(message_, 'd', &value) >= 0;
}
bool BusMessage::addText(std::string_view utf8) {
    // A NUL inside, or text that is not UTF-8, is refused here rather than
    // by the peer, which would drop the connection over it.
    if (utf8.find('\0') != std::string_view::npos) {
        // c_str() ends at the first NUL, so "a", NUL, "b" would otherwise go out as "a".
        return false;
    }
    // A view need not end in NUL, which sd-bus relies on; hence the copy here and in addPath.
    const std::string copy(utf8);
    return sd_bus_message_append_basic(message_, 's', copy.c_str()) >= 0;
}
bool BusMessage::addPath(std::string_view path) {
    const std::string copy(path);
    return sd_bus_message_append_basic(message_, 'o', copy.c_str()) >= 0;
}
bool BusMessage::open(char type, const char* contents) {
    return sd_bus_message_open_container(message_, type, contents) >= 0;
}
bool BusMessage::close() {
    return sd_bus_message_close_container(message_) >= 0;
}

bool BusMessage::readBool(bool& value) {
    int b = 0;
    // 0 means nothing is left to read and a negative result is an error, such as another type, so
    // success is > 0. The caller's value stays untouched on failure.
    if (sd_bus_message_read_basic(message_, 'b', &b) <= 0) {
        return false;
    }
    value = b != 0;
    return true;
}
bool BusMessage::readInt(std::int32_t& value) {
    return sd_bus_message_read_basic(message_, 'i', &value) > 0;
}
bool BusMessage::readInt64(std::int64_t& value) {
    return sd_bus_message_read_basic(message_, 'x', &value) > 0;
}
bool BusMessage::readDouble(double& value) {
    return sd_bus_message_read_basic(message_, 'd', &value) > 0;
}
bool BusMessage::readText(std::string& utf8) {
    const char* text = nullptr;
    if (sd_bus_message_read_basic(message_, 's', &text) <= 0) {
        return false;
    }
    // The pointer leads into the message's own memory; the copy lets the text outlive it.
    utf8.assign(text);
    return true;
}
bool BusMessage::readPath(std::string& path) {
    const char* text = nullptr;
    if (sd_bus_message_read_basic(message_, 'o', &text) <= 0) {
        return false;
    }
    path.assign(text);
    return true;
}
bool BusMessage::readByte(std::uint8_t& value) {
    return sd_bus_message_read_basic(message_, 'y', &value) > 0;
}
bool BusMessage::enter(char type, const char* contents) {
    return sd_bus_message_enter_container(message_, type, contents) > 0;
}
bool BusMessage::exit() {
    // Fails while values of the container are still unread: read or skip them first.
    return sd_bus_message_exit_container(message_) >= 0;
}
char BusMessage::peek(std::string* contents) {
    char type = 0;
    const char* inner = nullptr;
    if (sd_bus_message_peek_type(message_, &type, &inner) <= 0) {
        // Also the answer when peeking fails, so '\0' alone does not prove a clean end. `contents`
        // is left as it was.
        return '\0';
    }
    if (contents) {
        contents->assign(inner ? inner : "");
    }
    return type;
}
bool BusMessage::skipNext() {
    return sd_bus_message_skip(message_, nullptr) >= 0;
}
bool BusMessage::rewind() {
    // The 1 goes back to the start of the whole message and leaves any entered containers; 0 would
    // go back to the start of the current one.
    return sd_bus_message_rewind(message_, 1) >= 0;
}

std::u16string FromUtf8(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toStdU16String();
}

std::string ToUtf8(std::u16string_view text) {
    // The explicit size keeps NULs inside the text, which addText then refuses, and spares the
    // view a terminator.
    return QString::fromUtf16(text.data(), qsizetype(text.size())).toStdString();
}

}  // namespace tintwick

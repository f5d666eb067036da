#pragma once

#include <systemd/sd-bus.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace tintwick {

// One D-Bus message (sd-bus), held by reference count. Appending and reading
// go through the few types the protocol uses; each call says whether it
// worked, and a message that failed once is not sent.
class BusMessage {
  public:
    BusMessage() = default;
    // Takes over the one reference `adopted` carries.
    explicit BusMessage(sd_bus_message* adopted) : message_(adopted) {}
    BusMessage(const BusMessage& other) : message_(sd_bus_message_ref(other.message_)) {}
    BusMessage(BusMessage&& other) noexcept : message_(other.message_) { other.message_ = nullptr; }
    BusMessage& operator=(BusMessage other) noexcept {
        std::swap(message_, other.message_);
        return *this;
    }
    ~BusMessage() { sd_bus_message_unref(message_); }

    sd_bus_message* get() const { return message_; }
    explicit operator bool() const { return message_ != nullptr; }

    bool isMethodCall() const;
    bool isReturn() const;
    bool isError() const;
    // Header fields; "" where the message has none.
    std::string_view path() const;
    std::string_view interface() const;
    std::string_view member() const;
    std::string_view sender() const;
    std::string_view signature() const;
    std::string_view errorName() const;
    std::string_view errorText() const;
    bool expectsReply() const;

    // Appending. False when the value cannot go into the message.
    bool addBool(bool value);
    bool addInt(std::int32_t value);
    bool addDouble(double value);
    bool addText(std::string_view utf8);
    bool addPath(std::string_view path);
    bool open(char type, const char* contents);
    bool close();

    // Reading, in order. False when the next value is not of that type.
    bool readBool(bool& value);
    bool readInt(std::int32_t& value);
    bool readInt64(std::int64_t& value);
    bool readDouble(double& value);
    bool readText(std::string& utf8);
    bool readPath(std::string& path);
    bool readByte(std::uint8_t& value);
    bool enter(char type, const char* contents);
    bool exit();
    // The type of the next value ('\0' at the end of the current container)
    // and, for a container, the signature of what it holds.
    char peek(std::string* contents = nullptr);
    bool skipNext();
    // Back to the first value, for reading again.
    bool rewind();

  private:
    sd_bus_message* message_ = nullptr;
};

// Text between the bus's UTF-8 and the host model's UTF-16.
std::u16string FromUtf8(std::string_view utf8);
std::string ToUtf8(std::u16string_view text);

}  // namespace tintwick

#pragma once

#include <functional>
#include <memory>
#include <string>

#include "officeextension/WriteChannelMessages.h"

namespace tintwick {

// The extension's end of a write channel: a socket under a fresh name in the
// abstract namespace (it leaves no file behind, whatever ends the office),
// taking one connection, of a process of this user that sends the token
// first, within a few seconds. A thread of its own then answers each change
// with `handler` until the bridge hangs up or close() is called; it holds no
// lock of LibreOffice's while it waits.
class WriteChannel {
  public:
    using Handler = std::function<writechannel::Answer(const writechannel::Change&)>;

    // Null when no socket could be made.
    static std::unique_ptr<WriteChannel> Open(Handler handler);
    ~WriteChannel();
    WriteChannel(const WriteChannel&) = delete;
    WriteChannel& operator=(const WriteChannel&) = delete;

    // The name to connect to, without the abstract namespace's leading NUL.
    const std::string& name() const { return name_; }
    const writechannel::Token& token() const { return token_; }

    // Hangs up: the thread ends once the change it may be handling is done.
    void close();

  private:
    struct Shared;
    WriteChannel(std::shared_ptr<Shared> shared, std::string name, writechannel::Token token);

    std::shared_ptr<Shared> shared_;
    std::string name_;
    writechannel::Token token_;
};

}  // namespace tintwick

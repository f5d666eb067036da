#pragma once

#include <memory>

#include "automation/ClassFactory.h"
#include "libreoffice/OfficeConnection.h"

namespace tintwick {

// Creates the application and colour objects of the LibreOffice that the
// connection reaches. Creating either connects anew when LibreOffice went
// away since the last one: a LibreOffice started again on the same pipe is
// reached by the next exchange.
class OfficeClassFactory : public ClassFactory {
  public:
    explicit OfficeClassFactory(std::shared_ptr<OfficeConnection> office)
        : office_(std::move(office)) {}

    HostResult<ObjectRef> createInstance(const Guid& classId, const Guid& interfaceId) override;

  private:
    std::shared_ptr<OfficeConnection> office_;
};

}  // namespace tintwick

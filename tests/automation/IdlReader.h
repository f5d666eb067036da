#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tintwick::test {

// One parameter of an IDL member as written: "[out, retval] ITwShape** result"
// gives the attributes {"out", "retval"} and the type "ITwShape**".
struct IdlParameter {
    std::set<std::string> attributes;
    std::string type;
    std::string text;  // as declared, for messages
};

struct IdlMember {
    std::string name;
    std::set<std::string> attributes;  // "propget", "id(1610743810)", ...
    std::vector<IdlParameter> parameters;
    std::string text;  // as declared, for messages
};

struct IdlInterface {
    std::string name;
    std::string uuid;  // with the macros it names expanded
    std::vector<IdlMember> members;
};

// What a MIDL-style compiler sees of the interfaces of an IDL file when the
// given macros are defined: #ifdef, #ifndef, #else and #endif are followed
// and object-like #defines expanded in the uuid. Enough for the file this
// project keeps; nothing more general.
struct IdlFile {
    std::vector<IdlInterface> interfaces;
    std::set<std::string> enumerations;  // the names of typedef'd enums
};

// Nullopt when the file cannot be read.
std::optional<IdlFile> ReadIdl(const std::string& path, const std::set<std::string>& defined);

}  // namespace tintwick::test

/*
 * Extracts interfaces and enumeration names from an IDL file with regular expressions instead of a
 * full grammar. ReadIdl first has Preprocess reduce the file to the text of one build and collect
 * its macros, which must be complete before a uuid is looked up in them. It then matches
 * enumerations and interfaces in that text and cuts each interface body at its semicolons, leaving
 * the pieces to Member and Parameter. Pieces those two cannot parse are kept with their text, so a
 * caller can still report them.
 */
#include "IdlReader.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace tintwick::test {
namespace {

std::string Trim(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t\r\n");
    // Blank text has to leave here, since substr throws when its start is npos.
    if (begin == std::string::npos) {
        return {};
    }
    return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

// One line of whitespace, for messages.
std::string Flatten(const std::string& text) {
    return std::regex_replace(Trim(text), std::regex(R"(\s+)"), " ");
}

// Splits at the commas outside brackets and parentheses.
std::vector<std::string> SplitTopLevel(const std::string& text) {
    std::vector<std::string> parts;
    std::string part;
    int depth = 0;
    for (char c : text) {
        if (c == '[' || c == '(') {
            ++depth;
        } else if (c == ']' || c == ')') {
            --depth;
        }
        // Only a comma at depth 0 separates, so "[out, retval] long* a, [in] long b" gives two
        // parts, not three.
        if (c == ',' && depth == 0) {
            parts.push_back(Trim(part));
            part.clear();
        } else {
            part += c;
        }
    }
    // A blank remainder is dropped, so empty text gives no parts, while a blank part between two
    // commas is kept.
    if (!Trim(part).empty()) {
        parts.push_back(Trim(part));
    }
    return parts;
}

std::set<std::string> Attributes(const std::string& text) {
    std::set<std::string> attributes;
    for (const std::string& attribute : SplitTopLevel(text)) {
        // With whitespace gone, "id( 5 )" and "id(5)" become the same set entry.
        attributes.insert(std::regex_replace(attribute, std::regex(R"(\s+)"), ""));
    }
    return attributes;
}

std::optional<IdlParameter> Parameter(const std::string& text) {
    // The last word is the name; the lazy group before it takes the type, which loses its inner
    // whitespace below, so "long *" becomes "long*".
    static const std::regex parameter(R"(^\[([^\]]*)\]\s*([\s\S]*?)\s*\b(\w+)$)");
    std::smatch match;
    if (!std::regex_match(text, match, parameter)) {
        return std::nullopt;
    }
    return IdlParameter{Attributes(match[1]),
                        std::regex_replace(match[2].str(), std::regex(R"(\s+)"), ""),
                        Flatten(text)};
}

IdlMember Member(const std::string& statement) {
    static const std::regex member(R"(^(?:\[([^\]]*)\]\s*)?HRESULT\s+(\w+)\s*\(([\s\S]*)\)$)");
    IdlMember read;
    read.text = Flatten(statement);
    std::smatch match;
    if (!std::regex_match(statement, match, member)) {
        return read;  // nameless: no row can match it
    }
    read.name = match[2];
    read.attributes = Attributes(match[1]);
    const std::string parameters = Trim(match[3]);
    // Both "()" and "(void)" leave the list empty.
    if (parameters != "void") {
        for (const std::string& text : SplitTopLevel(parameters)) {
            std::optional<IdlParameter> parameter = Parameter(text);
            // An unparsed parameter still takes its place, without attributes or type, so the
            // count and the order of the others hold.
            read.parameters.push_back(parameter ? *parameter : IdlParameter{{}, {}, text});
        }
    }
    return read;
}

// The lines a compiler sees, comments and directives taken out, and the
// object-like macros defined along the way.
std::string Preprocess(std::istream& in, const std::set<std::string>& defined,
                       std::map<std::string, std::string>& macros) {
    static const std::regex directive(R"(^#\s*(\w+)\s*(\w*)\s*(.*)$)");
    std::vector<bool> conditions;
    std::string text;
    std::string line;
    while (std::getline(in, line)) {
        const std::string trimmed = Trim(line);
        std::smatch match;
        if (std::regex_match(trimmed, match, directive)) {
            const std::string name = match[1];
            if (name == "ifdef" || name == "ifndef") {
                // Each level records only its own condition, decided by `defined` alone; a #define
                // in the file fills `macros` but does not affect later conditions.
                conditions.push_back(defined.contains(match[2]) == (name == "ifdef"));
            } else if (name == "else" && !conditions.empty()) {
                // Only the innermost level flips. Inside a false outer block the text stays
                // excluded, because one false entry anywhere is enough to skip a line.
                conditions.back() = !conditions.back();
            } else if (name == "endif" && !conditions.empty()) {
                conditions.pop_back();
            } else if (name == "define" &&
                       std::find(conditions.begin(), conditions.end(), false) == conditions.end()) {
                macros[match[2]] = Trim(match[3]);
            }
            continue;
        }
        if (std::find(conditions.begin(), conditions.end(), false) != conditions.end()) {
            continue;
        }
        // Without a "//", find returns npos and substr keeps the whole line.
        text += line.substr(0, line.find("//")) + "\n";
    }
    return text;
}

}  // namespace

std::optional<IdlFile> ReadIdl(const std::string& path, const std::set<std::string>& defined) {
    std::ifstream in(path);
    if (!in) {
        return std::nullopt;
    }
    std::map<std::string, std::string> macros;
    const std::string text = Preprocess(in, defined, macros);

    IdlFile file;
    static const std::regex enumeration(R"(typedef\s+enum\s+(\w+)[^}]*\}\s*(\w+)\s*;)");
    for (std::sregex_iterator it(text.begin(), text.end(), enumeration), end; it != end; ++it) {
        // The tag and the typedef name may differ, and a parameter may be declared with either.
        file.enumerations.insert((*it)[1]);
        file.enumerations.insert((*it)[2]);
    }
    // The base after the colon is required, so a forward declaration such as "interface X;" does
    // not match.
    static const std::regex interface(
        R"(\[([^\]]*)\]\s*interface\s+(\w+)\s*:\s*\w+\s*\{([^}]*)\})");
    static const std::regex uuid(R"(uuid\(\s*([^)\s]*)\s*\))");
    for (std::sregex_iterator it(text.begin(), text.end(), interface), end; it != end; ++it) {
        IdlInterface read;
        read.name = (*it)[2];
        const std::string attributes = (*it)[1];
        std::smatch id;
        if (std::regex_search(attributes, id, uuid)) {
            const auto macro = macros.find(id[1]);
            // A uuid argument that names no macro is taken as the literal identifier; with no uuid
            // attribute the field stays empty.
            read.uuid = macro != macros.end() ? macro->second : id[1].str();
        }
        std::istringstream body((*it)[3]);
        std::string statement;
        while (std::getline(body, statement, ';')) {
            // The whitespace after the last semicolon is not a member.
            if (!Trim(statement).empty()) {
                read.members.push_back(Member(Trim(statement)));
            }
        }
        file.interfaces.push_back(std::move(read));
    }
    return file;
}

}  // namespace tintwick::test

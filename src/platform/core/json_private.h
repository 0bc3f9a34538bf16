#pragma once
// For platform .cpp files (and tests) only: the JSON library behind the engine's Json values.
// Everything else sees Json as an opaque value read through jsonv and the field traits.
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/reflection.h"

namespace apex {

using JsonNode = nlohmann::json;

// A view of one node of a parsed document; it lives no longer than the document.
class Json {
public:
    Json(const JsonNode& node) : node_(&node) {}  // NOLINT: implicit on purpose, a view
    const JsonNode& operator*() const { return *node_; }
    const JsonNode* operator->() const { return node_; }
    // Parses a whole text (throws the library's parse_error).
    static JsonNode parse(const std::string& text) { return JsonNode::parse(text); }

private:
    const JsonNode* node_;
};

// Parses JSON text; any fault (syntax, a number like 1e999 that overflows) becomes a DataError
// "file: line N: not valid JSON (...)".
JsonNode ParseJsonText(const std::string& file, const std::string& text);

}  // namespace apex

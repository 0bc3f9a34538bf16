/*
 * Keeps one process-wide map from type name to factory, and its sorted keys make Names return them
 * in order.
 */
#include "platform/core/registry.h"

#include <map>

#include "platform/core/component.h"

namespace apex {
namespace {
// Built on first use, so registrations made during static initialisation find it ready in whatever
// order they run.
std::map<std::string, ComponentRegistry::Factory>& Map() {
    static std::map<std::string, ComponentRegistry::Factory> m;
    return m;
}
}  // namespace

bool ComponentRegistry::Register(const char* name, Factory f) {
    // Registering a name again replaces its factory.
    Map()[name] = f;
    return true;
}
std::unique_ptr<Component> ComponentRegistry::Create(const std::string& name) {
    auto it = Map().find(name);
    if (it == Map().end()) return nullptr;
    return std::unique_ptr<Component>(it->second());
}
bool ComponentRegistry::Has(const std::string& name) { return Map().count(name) != 0; }
std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> out;
    for (auto& [k, v] : Map()) out.push_back(k);
    return out;
}

}  // namespace apex

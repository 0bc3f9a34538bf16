#pragma once
#include <memory>
#include <string>
#include <vector>

namespace apex {

class Component;

// Component types by name, so scene files and Instantiate can create them.
class ComponentRegistry {
public:
    using Factory = Component* (*)();
    static bool Register(const char* name, Factory f);
    static std::unique_ptr<Component> Create(const std::string& name);  // null when unknown
    static bool Has(const std::string& name);
    static std::vector<std::string> Names();
};

}  // namespace apex

// Inside a component's class body: names the type and registers it with the registry.
#define APEX_COMPONENT(T)                                                                                \
public:                                                                                                  \
    static constexpr const char* kTypeName = #T;                                                         \
    const char* TypeName() const override { return #T; }                                                 \
    static ::apex::Component* CreateInstance_() { return new T(); }                                      \
                                                                                                         \
private:                                                                                                 \
    static inline const bool registered_ = ::apex::ComponentRegistry::Register(#T, &T::CreateInstance_); \
                                                                                                         \
public:

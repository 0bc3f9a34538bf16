#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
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

// Inside a component's class body: names the type, registers it with the registry and tells the
// runtime which update phases it takes part in (those it has its own function for).
#define APEX_COMPONENT(T)                                                                                       \
public:                                                                                                         \
    static constexpr const char* kTypeName = #T;                                                                \
    const char* TypeName() const override { return #T; }                                                        \
    unsigned Phases() const override {                                                                          \
        using C_ = ::apex::Component;                                                                           \
        using Base_ = void (C_::*)();                                                                           \
        /* a subclass without its own APEX_COMPONENT might have any of them */                                  \
        if (typeid(*this) != typeid(T)) return C_::kFixedUpdatePhase | C_::kUpdatePhase | C_::kLateUpdatePhase; \
        return (std::is_same_v<decltype(&T::FixedUpdate), Base_> ? 0u : C_::kFixedUpdatePhase) |                \
               (std::is_same_v<decltype(&T::Update), Base_> ? 0u : C_::kUpdatePhase) |                          \
               (std::is_same_v<decltype(&T::LateUpdate), Base_> ? 0u : C_::kLateUpdatePhase);                   \
    }                                                                                                           \
    static ::apex::Component* CreateInstance_() { return new T(); }                                             \
                                                                                                                \
private:                                                                                                        \
    static inline const bool registered_ = ::apex::ComponentRegistry::Register(#T, &T::CreateInstance_);        \
                                                                                                                \
public:

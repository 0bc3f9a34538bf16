#pragma once
// The tags and layer names the scenes give to cars, track surfaces and track objects.
namespace apex {

struct Tag {
    static constexpr const char* Player = "Player";
    static constexpr const char* AI = "AI";
    static constexpr const char* Wall = "Wall";
    static constexpr const char* Road = "Road";
    static constexpr const char* StartPos = "StartPos";
    static constexpr const char* NOS1 = "NOS1";
    static constexpr const char* NOS2 = "NOS2";
    static constexpr const char* Tie = "Tie";
    static constexpr const char* Mutou = "Mutou";
    static constexpr const char* LuZhang = "LuZhang";
};

struct LayM {
    static constexpr const char* Car = "Car";
    static constexpr const char* Road = "Road";
    static constexpr const char* Wheel = "Wheel";
    static constexpr const char* Scene = "Scene";
};

}  // namespace apex

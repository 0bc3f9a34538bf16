#pragma once
// The game's own tags and layers. They are defined with the engine when the game loads (before
// any scene), so scene files and code use the same words.
namespace apex {

struct Tag {
    static constexpr const char* Player = "Player";
    static constexpr const char* AI = "AI";
    static constexpr const char* Wall = "Wall";
    static constexpr const char* Road = "Road";
    static constexpr const char* StartPos = "StartPos";
    static constexpr const char* NOS1 = "NOS1";        // small nitro pickup
    static constexpr const char* NOS2 = "NOS2";        // large nitro pickup
    static constexpr const char* Tie = "Tie";          // iron post
    static constexpr const char* Mutou = "Mutou";      // wooden obstacle
    static constexpr const char* LuZhang = "LuZhang";  // road block
};

struct LayM {
    static constexpr int Car = 8;
    static constexpr int Road = 9;
    static constexpr int Wheel = 10;
    static constexpr int Scene = 11;
};

// Registers Tag and LayM with the engine; runs once as the game loads, safe to call again.
void DefineTagsAndLayers();

}  // namespace apex

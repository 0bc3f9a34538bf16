#pragma once
// The material holder on every car template: body, spoiler and window materials. The body's
// "_DiffuseColor" is the car's factory paint.
#include <map>
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

namespace apex {

// Named colour and texture properties of one car material, shared by every copy of the car
// (painting the display car repaints that material). The renderer binds these by name.
struct CarMaterial {
    std::string name;
    std::map<std::string, Color> colors;        // "_DiffuseColor", ...
    std::map<std::string, std::string> textures;  // "_MainTex", "_ReflectionMap", ...

    bool HasColor(const std::string& prop) const { return colors.count(prop) != 0; }
    Color GetColor(const std::string& prop) const;  // white when absent
    void SetColor(const std::string& prop, const Color& c) { colors[prop] = c; }
    void SetTexture(const std::string& prop, const std::string& tex) { textures[prop] = tex; }
};
using CarMaterialPtr = std::shared_ptr<CarMaterial>;

template <>
struct FieldTraits<CarMaterialPtr> {
    // Authored as null or {"name": "...", "colors": {"_DiffuseColor": [r, g, b, a]}, "textures": {...}}.
    static void Read(CarMaterialPtr& v, const Json& j, ReadContext& ctx);
    static std::string Show(const CarMaterialPtr& v);
    static void Copy(CarMaterialPtr& d, const CarMaterialPtr& s, const RemapContext&) { d = s; }
    static const char* Name() { return "material"; }
};

class PlayShare : public Component {
    APEX_COMPONENT(PlayShare)
public:
    CarMaterialPtr bodyMaterial;
    CarMaterialPtr spoilerMaterial;
    CarMaterialPtr chechuangMaterial;  // windows
    float f = 0;

    void Fields(FieldVisitor& v) override {
        v("bodyMaterial", bodyMaterial);
        v("spoilerMaterial", spoilerMaterial);
        v("chechuangMaterial", chechuangMaterial);
    }

    // The factory paint: the body's "_DiffuseColor", white when there is no body material.
    Color BodyColor() const;
    // Reflection texture of the window and body materials, each only if present.
    void SetCubeMap(const std::string& cubemap);
};

}  // namespace apex

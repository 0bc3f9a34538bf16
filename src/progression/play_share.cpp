#include "progression/play_share.h"

#include <nlohmann/json.hpp>

namespace apex {

Color CarMaterial::GetColor(const std::string& prop) const {
    auto it = colors.find(prop);
    return it == colors.end() ? Color::white() : it->second;
}

void FieldTraits<CarMaterialPtr>::Read(CarMaterialPtr& v, const Json& j, ReadContext& ctx) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_object()) throw FieldError("expected a material {\"name\", \"colors\", \"textures\"} or null, got " + jsonv::Kind(j));
    auto m = std::make_shared<CarMaterial>();
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k == "name") {
            if (!it->is_string()) throw FieldError("name: expected a text, got " + jsonv::Kind(*it));
            m->name = it->get<std::string>();
        } else if (k == "colors" || k == "textures") {
            if (!it->is_object()) {
                std::string msg = k;
                msg += ": expected an object of properties, got ";
                throw FieldError(msg + jsonv::Kind(*it));
            }
            for (auto p = it->begin(); p != it->end(); ++p) {
                if (k == "colors") {
                    Color c;
                    try {
                        FieldTraits<Color>::Read(c, *p, ctx);
                    } catch (const FieldError& e) {
                        std::string msg = "colors.";
                        msg += p.key();
                        msg += ": ";
                        msg += e.what();
                        throw FieldError(msg);
                    }
                    m->colors[p.key()] = c;
                } else {
                    if (!p->is_string()) {
                        std::string msg = "textures.";
                        msg += p.key();
                        throw FieldError(msg + ": expected a texture name");
                    }
                    m->textures[p.key()] = p->get<std::string>();
                }
            }
        } else {
            std::string msg = "unknown material field \"";
            msg += k;
            throw FieldError(msg + "\" (name, colors, textures)");
        }
    }
    v = std::move(m);
}

std::string FieldTraits<CarMaterialPtr>::Show(const CarMaterialPtr& v) {
    if (!v) return "null";
    std::string s = v->name;
    if (v->HasColor("_DiffuseColor")) {
        s += ' ';
        s += FieldTraits<Color>::Show(v->GetColor("_DiffuseColor"));
    }
    return s;
}

Color PlayShare::BodyColor() const {
    return bodyMaterial ? bodyMaterial->GetColor("_DiffuseColor") : Color::white();
}

void PlayShare::SetCubeMap(const std::string& cubemap) {
    if (chechuangMaterial) chechuangMaterial->SetTexture("_ReflectionMap", cubemap);
    if (bodyMaterial) bodyMaterial->SetTexture("_ReflectionMap", cubemap);
}

}  // namespace apex

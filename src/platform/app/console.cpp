/*
 * Runs text commands against the live game. Run reads a script and hands each line to Execute,
 * which splits off the first word, finds its handler in the Commands map and calls it with the
 * rest. Handlers act on objects or print to the given stream, and throw ConsoleError to fail; Run
 * turns that into a message with the line number and exit code 2. Commands that let time pass call
 * the frame callback that Execute stored in the shared Ctx. A press lives on between lines in the
 * Pressed set.
 */
#include "platform/app/console.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <map>
#include <ostream>
#include <set>

#include "platform/core/device.h"
#include "platform/core/events.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/prefs/platform_prefs.h"
#include "platform/render/renderer.h"
#include "platform/scene_io/scene_io.h"

namespace apex {
namespace {

// Gives an empty string for blank input. The set includes '\r' because getline leaves it on lines
// that end in CRLF.
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Escapes quotes and backslashes and writes a newline as \n, so text of several lines still prints
// on one: A"B comes out as "A\"B".
std::string Quote(const std::string& s) {
    std::string o = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') o += '\\';
        if (c == '\n') {
            o += "\\n";
            continue;
        }
        o += c;
    }
    return o + "\"";
}

// Holds a borrowed pointer to the frame callback, null until the first Execute that finds its
// command. Handlers dereference it unchecked, so they rely on being called through Execute.
struct Ctx {
    const std::function<void()>* step = nullptr;
};
Ctx& C() {
    static Ctx c;
    return c;
}

std::map<std::string, Console::Handler>& Commands();

// Every object named `name` in the live scenes (the active one, then the persistent one).
std::vector<GameObject*> AllNamed(const std::string& name) {
    std::vector<GameObject*> out;
    auto walk = [&](Scene* s) {
        if (!s) return;
        for (auto& r : s->roots())
            r->ForEachInTree([&](GameObject* g) {
                if (g->name == name) out.push_back(g);
            });
    };
    walk(SceneManager::GetActiveScene());
    // The test keeps objects from being listed twice when the persistent scene is also the active
    // one, which would make Resolve see two matches.
    if (SceneManager::persistentScene() != SceneManager::GetActiveScene()) walk(SceneManager::persistentScene());
    return out;
}

// PATH, or "*/NAME" for the one active object named NAME. Null when there is no such object;
// several active ones are an error a script must resolve.
GameObject* Resolve(const std::string& path) {
    // rfind with position 0 is a prefix test. A plain path skips the activity filter below, so
    // callers that need an active object check for themselves.
    if (path.rfind("*/", 0) != 0) return SceneManager::FindPath(path);
    const std::string name = path.substr(2);
    if (name.empty()) throw ConsoleError("*/ needs an object name");
    std::vector<GameObject*> active;
    for (GameObject* g : AllNamed(name))
        if (g->activeInHierarchy()) active.push_back(g);
    if (active.size() > 1)
        throw ConsoleError(std::to_string(active.size()) + " active objects are named \"" + name +
                           "\"; give a full path");
    return active.empty() ? nullptr : active.front();
}

GameObject* Need(const std::string& path) {
    if (path.empty()) throw ConsoleError("missing object path");
    GameObject* g = Resolve(path);
    if (!g && path.rfind("*/", 0) == 0) throw ConsoleError("no active object is named \"" + path.substr(2) + "\"");
    if (!g) throw ConsoleError("no object at \"" + path + "\"");
    return g;
}

// Pointer events go to the nearest object, from the target upwards, that has handlers.
std::vector<IPointerHandler*> HandlersFor(const std::string& path) {
    GameObject* g = Need(path);
    if (!g->activeInHierarchy()) throw ConsoleError("\"" + path + "\" is inactive");
    // Climbs from the target: for a label inside a button, the label has no handlers and the
    // button's are returned. Disabled handlers do not count, so the climb passes them by.
    for (GameObject* cur = g; cur; cur = cur->parent()) {
        std::vector<IPointerHandler*> hs;
        for (auto& c : cur->components())
            if (auto* h = dynamic_cast<IPointerHandler*>(c.get()); h && c->isActiveAndEnabled()) hs.push_back(h);
        if (hs.empty()) continue;
        // One handler that refuses fails the command; the climb does not go on to a parent behind
        // it.
        for (auto* h : hs)
            if (!h->AcceptsPointer()) throw ConsoleError("\"" + path + "\" is not interactable");
        return hs;
    }
    throw ConsoleError("\"" + path + "\" has nothing that takes a press");
}

// A press lands where the widget says a finger would (its middle), else at the origin.
PointerEventData PressAt(const std::vector<IPointerHandler*>& hs) {
    PointerEventData e;
    for (auto* h : hs)
        if (auto p = h->PressPoint()) {
            e.position = *p;
            break;
        }
    return e;
}

std::set<std::string>& Pressed() {
    static std::set<std::string> p;
    return p;
}

// from_chars takes no leading space or plus sign and stops at the first character that does not
// fit, so the end pointer must be checked: 12x stops at x and fails. Overflow shows up in ec, and
// -1 parses but is refused by the last test.
long ParseCount(const std::string& s, const char* what) {
    long v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || v < 0)
        throw ConsoleError(std::string("expected ") + what + ", got \"" + s + "\"");
    return v;
}
float ParseFloat(const std::string& s, const char* what) {
    try {
        // used shows how much stof consumed: for 1.5s it is 3 of 4, which fails. The catch gives
        // this, text without a number and values out of range the same ConsoleError.
        size_t used = 0;
        float v = std::stof(s, &used);
        // "inf" and "nan" parse as floats but no command means them.
        if (used != s.size() || !std::isfinite(v)) throw std::invalid_argument(s);
        return v;
    } catch (const std::exception&) {
        throw ConsoleError(std::string("expected ") + what + ", got \"" + s + "\"");
    }
}

void StepFrames(long n) {
    for (long i = 0; i < n && !Device::quitRequested(); ++i) (*C().step)();
}

std::string ShowTransformField(Transform* t, const std::string& field) {
    if (field == "position") return FieldTraits<Vector3>::Show(t->position());
    if (field == "localPosition") return FieldTraits<Vector3>::Show(t->localPosition());
    if (field == "eulerAngles") return FieldTraits<Vector3>::Show(t->eulerAngles());
    if (field == "localEulerAngles") return FieldTraits<Vector3>::Show(t->localEulerAngles());
    if (field == "localScale") return FieldTraits<Vector3>::Show(t->localScale());
    throw ConsoleError("Transform has no field \"" + field + "\"");
}

// Fills the map it is given and must not call Commands or Console::Register: it runs while the
// static in Commands is still being initialised, and re-entering that is undefined.
void Builtins(std::map<std::string, Console::Handler>& m) {
    m["frames"] = [](const std::string& rest, std::ostream&) {
        const long n = ParseCount(rest, "a frame count");
        if (n > Console::kMaxFrames)
            throw ConsoleError("a frame count is at most " + std::to_string(Console::kMaxFrames) + ", got " + rest);
        StepFrames(n);
    };
    m["wait"] = [](const std::string& rest, std::ostream&) {
        float s = ParseFloat(rest, "seconds");
        if (s < 0) throw ConsoleError("seconds cannot be negative");
        if (s > Console::kMaxWaitSeconds)
            throw ConsoleError("a wait is at most " + std::to_string(static_cast<int>(Console::kMaxWaitSeconds)) +
                               " s, got " + rest);
        const float end = Time::time() + s;
        // The small tolerance ends the wait when rounding leaves the clock a hair short of end,
        // which would otherwise cost one more frame. A wait of 0 steps no frame.
        while (Time::time() + 1e-5f < end && !Device::quitRequested()) {
            // Checked before each frame, since a frame may stop the clock and the loop would then
            // never end.
            if (Time::timeScale() <= 0) throw ConsoleError("game time is stopped (time scale 0)");
            (*C().step)();
        }
    };
    m["tap"] = [](const std::string& path, std::ostream&) {
        // The same handlers get all three events in one go, with no frame in between, and Pressed
        // is not touched.
        auto hs = HandlersFor(path);
        PointerEventData e = PressAt(hs);
        for (auto* h : hs) h->OnPointerDown(e);
        for (auto* h : hs) h->OnPointerUp(e);
        for (auto* h : hs) h->OnPointerClick(e);
    };
    m["down"] = [](const std::string& path, std::ostream&) {
        auto hs = HandlersFor(path);
        PointerEventData e = PressAt(hs);
        for (auto* h : hs) h->OnPointerDown(e);
        // Recorded last, so a down that throws leaves no press behind.
        Pressed().insert(path);
    };
    m["up"] = [](const std::string& path, std::ostream&) {
        // A finger lifting reaches the widget even if it stopped taking presses meanwhile.
        GameObject* g = Need(path);
        PointerEventData e;
        // Erasing first spends the press even if nothing below takes the event. Only an up whose
        // path had a down can click.
        bool wasPressed = Pressed().erase(path) != 0;
        for (GameObject* cur = g; cur; cur = cur->parent()) {
            std::vector<IPointerHandler*> hs;
            for (auto& c : cur->components())
                if (auto* h = dynamic_cast<IPointerHandler*>(c.get()); h && c->isActiveAndEnabled()) hs.push_back(h);
            if (hs.empty()) continue;
            e = PressAt(hs);
            for (auto* h : hs) h->OnPointerUp(e);
            // The active state is read after OnPointerUp, because a handler may have switched the
            // object off; the click then does not follow.
            if (wasPressed && g->activeInHierarchy())
                for (auto* h : hs)
                    if (h->AcceptsPointer()) h->OnPointerClick(e);
            return;
        }
        throw ConsoleError("\"" + path + "\" has nothing that takes a press");
    };
    m["key"] = [](const std::string& rest, std::ostream&) {
        // The last space splits the line, so a name may contain spaces: "Left Shift down" gives
        // "Left Shift" and "down".
        size_t sp = rest.find_last_of(' ');
        if (sp == std::string::npos) throw ConsoleError("usage: key NAME down|up");
        std::string name = Trim(rest.substr(0, sp)), state = rest.substr(sp + 1);
        if (state != "down" && state != "up") throw ConsoleError("key state must be down or up, got \"" + state + "\"");
        if (!Input::IsKnownKey(name)) throw ConsoleError("unknown key \"" + name + "\"");
        Input::SetKey(name, state == "down");
    };
    m["tilt"] = [](const std::string& rest, std::ostream&) {
        float x = ParseFloat(rest, "a tilt between -1 and 1");
        if (x < -1.f || x > 1.f) throw ConsoleError("tilt must be between -1 and 1");
        Vector3 a = Input::acceleration();
        Input::SetAcceleration({x, a.y, a.z});
    };
    m["print"] = [](const std::string& path, std::ostream& out) {
        GameObject* g = Need(path);
        // The reporters on the object all write into one state, and parts that none of them set
        // are left out of the line.
        WidgetState st;
        for (auto& c : g->components())
            if (auto* r = dynamic_cast<IStateReporter*>(c.get())) r->ReportState(st);
        out << "active=" << (g->activeInHierarchy() ? 1 : 0);
        if (st.text) out << " text=" << Quote(*st.text);
        if (st.fill) out << " fill=" << ShowFloat(*st.fill);
        if (st.interactable) out << " interactable=" << (*st.interactable ? 1 : 0);
        out << "\n";
    };
    m["get"] = [](const std::string& rest, std::ostream& out) {
        // The last colon ends the path and the first dot after it ends the type, so the path may
        // hold colons and dots: A.1/B:Car.speed gives A.1/B, Car and speed.
        size_t colon = rest.rfind(':');
        size_t dot = colon == std::string::npos ? std::string::npos : rest.find('.', colon);
        if (colon == std::string::npos || dot == std::string::npos)
            throw ConsoleError("usage: get PATH:Component.field");
        GameObject* g = Need(rest.substr(0, colon));
        std::string type = rest.substr(colon + 1, dot - colon - 1), field = rest.substr(dot + 1);
        if (type == "Transform") {
            out << ShowTransformField(g->transform(), field) << "\n";
            return;
        }
        if (type == "GameObject") {
            if (field == "name")
                out << g->name << "\n";
            else if (field == "tag")
                out << g->tag << "\n";
            else if (field == "layer")
                out << Layers::LayerToName(g->layer) << "\n";
            else if (field == "activeSelf")
                out << (g->activeSelf() ? "true" : "false") << "\n";
            else
                throw ConsoleError("GameObject has no field \"" + field + "\"");
            return;
        }
        Component* c = g->GetComponentByTypeName(type);
        if (!c) throw ConsoleError("\"" + g->Path() + "\" has no " + type);
        if (field == "enabled") {
            out << (c->enabled() ? "true" : "false") << "\n";
            return;
        }
        FieldRef f{};
        if (!FindField(*c, field, f)) throw ConsoleError(type + " has no field \"" + field + "\"");
        out << f.ops->show(f.ptr) << "\n";
    };
    m["prefs"] = [](const std::string& key, std::ostream& out) {
        if (key.empty()) throw ConsoleError("usage: prefs KEY");
        auto v = PlatformPrefs::Instance().Get(key);
        out << (v ? PlatformPrefs::ToText(*v) : std::string("<absent>")) << "\n";
    };
    m["scene"] = [](const std::string& rest, std::ostream& out) {
        if (!rest.empty()) throw ConsoleError("scene takes no argument");
        Scene* s = SceneManager::GetActiveScene();
        out << (s ? s->name() : std::string("<none>")) << "\n";
    };
    m["clock"] = [](const std::string& rest, std::ostream&) {
        DateTime t;
        if (!DateTime::Parse(rest, t)) throw ConsoleError("expected YYYY-MM-DD HH:MM:SS, got \"" + rest + "\"");
        Device::SetFakeNow(t);
    };
    m["await"] = [](const std::string& rest, std::ostream&) {
        std::string path = rest;
        float limit = 600;
        // The last space splits off the limit, so a path that contains a space needs the seconds
        // as well: in "Main Menu" alone, Menu would be read as the number.
        if (size_t sp = rest.find_last_of(' '); sp != std::string::npos) {
            path = Trim(rest.substr(0, sp));
            limit = ParseFloat(rest.substr(sp + 1), "seconds");
            if (limit < 0) throw ConsoleError("seconds cannot be negative");
        }
        if (path.empty()) throw ConsoleError("usage: await PATH [SECONDS]");
        const float end = Time::time() + limit;
        for (;;) {
            // Looked up afresh on each pass, because frames may create or destroy the object. A
            // missing one is waited for, but several active matches throw at once. Coming before
            // the time check, this lets a limit of 0 succeed if the object is already active.
            GameObject* g = Resolve(path);
            if (g && g->activeInHierarchy()) return;
            if (Device::quitRequested()) throw ConsoleError("the game quit while waiting for \"" + path + "\"");
            if (Time::time() >= end)
                throw ConsoleError("\"" + path + "\" was not active after " + ShowFloat(limit) + " s of game time");
            if (Time::timeScale() <= 0)
                throw ConsoleError("game time is stopped (time scale 0) while waiting for \"" + path + "\"");
            (*C().step)();
        }
    };
    m["find"] = [](const std::string& name, std::ostream& out) {
        if (name.empty() || name.find('/') != std::string::npos) throw ConsoleError("usage: find NAME");
        auto all = AllNamed(name);
        if (all.empty()) throw ConsoleError("no object is named \"" + name + "\"");
        for (GameObject* g : all) out << g->Path() << (g->activeInHierarchy() ? "" : " (inactive)") << "\n";
    };
    m["quit"] = [](const std::string&, std::ostream&) { Device::Quit(); };
    m["screenshot"] = [](const std::string& rest, std::ostream& out) {
        if (!Renderer::drawsPixels())
            throw ConsoleError("screenshot needs the renderer, which is not running (headless or no window)");
        std::string error;
        if (!Renderer::SaveScreenshot(rest, error)) throw ConsoleError(error);
        out << "screenshot " << rest << "\n";
    };
    m["autopilot"] = [](const std::string&, std::ostream&) {
        throw ConsoleError("autopilot needs a race in progress");
    };
}

std::map<std::string, Console::Handler>& Commands() {
    static std::map<std::string, Console::Handler> m = [] {
        std::map<std::string, Console::Handler> b;
        Builtins(b);
        return b;
    }();
    return m;
}

}  // namespace

void Console::Register(const std::string& name, Handler h) { Commands()[name] = std::move(h); }
void Console::StepFrames(long frames) {
    // The apex:: is needed: a bare StepFrames would name this member and recurse. The guard makes
    // the call do nothing before a first Execute or with an empty callback.
    if (C().step && *C().step) apex::StepFrames(frames);
}
bool Console::Has(const std::string& name) { return Commands().count(name) != 0; }

void Console::Execute(const std::string& rawLine, const std::function<void()>& stepFrame, std::ostream& out) {
    std::string line = Trim(rawLine);
    // A # counts only at the start of the line; later it is part of the argument.
    if (line.empty() || line[0] == '#') return;
    size_t sp = line.find_first_of(" \t");
    std::string cmd = line.substr(0, sp);
    std::string rest = sp == std::string::npos ? "" : Trim(line.substr(sp + 1));
    auto it = Commands().find(cmd);
    if (it == Commands().end()) throw ConsoleError("unknown command \"" + cmd + "\"");
    C().step = &stepFrame;
    it->second(rest, out);
}

int Console::Run(std::istream& script, const std::string& label, const std::function<void()>& stepFrame,
                 std::ostream& out, std::ostream& err) {
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        // Counts blank and comment lines too, so the number matches the script.
        ++number;
        try {
            Execute(line, stepFrame, out);
        } catch (const ConsoleError& e) {
            // Flushed first so that output already printed appears before the error.
            out.flush();
            err << label << ":" << number << ": " << e.what() << "\n";
            return 2;
        }
        out.flush();
        if (Device::quitRequested()) break;
    }
    return 0;
}

}  // namespace apex

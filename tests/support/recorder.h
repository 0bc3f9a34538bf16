/*
 * Turns lifecycle callbacks into text that a test can compare. Each override appends one entry to
 * the shared journal, so the entries of several recorders stand in the order the calls came. The
 * public fields span plain values, references and a list, which lets the same component check code
 * that visits fields by name.
 */
#pragma once
// A component that writes every lifecycle call it receives into one shared journal.
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace apex::test {

// Entries pile up until a caller clears the returned vector.
std::vector<std::string>& Journal();

class Recorder : public Component {
    APEX_COMPONENT(Recorder)
public:
    std::string label;
    Ref<GameObject> other;
    Ref<Recorder> peer;
    std::vector<Ref<GameObject>> list;
    int number = 0;
    float speed = 0;
    bool flag = false;
    Vector3 offset;
    Color tint;

    void Fields(FieldVisitor& v) override {
        v("label", label);
        v("other", other);
        v("peer", peer);
        v("list", list);
        v("number", number);
        v("speed", speed);
        v("flag", flag);
        v("offset", offset);
        v("tint", tint);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    // A recorder labelled "A" writes "A.Awake"; with an empty label, name() takes its place.
    void Note(const char* what) { Journal().push_back((label.empty() ? name() : label) + "." + what); }
};

}  // namespace apex::test

#pragma once
// Starts the analytics SDK and turns the game's event requests into analytics events.
#include <string>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace apex {

class EventRecord : public Component {
    APEX_COMPONENT(EventRecord)
public:
    static inline EventRecord* Instance = nullptr;
    using Dictionary = std::vector<std::pair<std::string, std::string>>;  // in insertion order

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void EventRecordTD(const std::string& eventID, const std::string& otherMessage);
    void EventRecordTD(const std::string& eventID, const Dictionary& otherMessage);
    void EventRecordUM(const std::string&, const std::string&) {}

    // The event name for an id and its message ("ADClick", "2" -> "广告_2").
    static std::string EventName(const std::string& eventID, const std::string& otherMessage);
    static std::string EventName(const std::string& eventID, const Dictionary& otherMessage);

private:
    void Send(const std::string& name);
    bool started_ = false;
};

}  // namespace apex

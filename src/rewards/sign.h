#pragma once
// The seven-day sign-in calendar of the garage. One claim per calendar day; days 0-5 can be
// doubled through the reward panel; the seventh claim gives a car and completes the calendar.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/game_object.h"
#include "platform/routine/routine.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "rewards/reward_panel.h"

namespace apex {

// The calendar rule shared with the lucky wheel's daily free spins.
struct SignRule {
    static constexpr int kDays = 7;
    static constexpr int kCarDay = 6;  // the day index that gives a car
    static constexpr int kCarId = 6;
    // Whole days from `from` to `to`, truncated toward zero.
    static int64_t WholeDays(const DateTime& from, const DateTime& to);
    // A new calendar day since `last` allows a claim.
    static bool CanClaim(const DateTime& last, const DateTime& now);
    // The stored moment of the last claim (defaults 2018-10-16 10:30:05). A damaged date is
    // logged and replaced by now, stored, so no day can be claimed twice.
    static DateTime LoadLastSign();
    static void StoreLastSign(const DateTime& t);
    // Stored days claimed, 0..7 (a value outside is logged and clamped).
    static int LoadSignNum();
};

struct SignDayReward {
    RewardType kind;
    int amount;
};

class Sign : public Component {
    APEX_COMPONENT(Sign)
public:
    static inline Sign* Instance = nullptr;

    static inline const std::string SIGNNUM = "SIGNNUM", Year = "Year_STR", Month = "Month_STR", Day = "Day_STR",
                                    Hour = "Hour_STR", Minute = "Minute_STR", Second = "Second_STR";

    Ref<GameObject> UIRoot;  // the calendar
    int signNum = 0;
    DateTime lastSign;
    bool canSign = false;
    int currentSign = 0;
    Ref<Button> btnSign, btnClose;
    Ref<GameObject> btnSignShowNotice;       // the marker on the garage's sign-in button
    Ref<GameObject> btnSignEntry;            // the garage's sign-in button, hidden once complete
    Ref<GameObject> waitNotice, doneNotice;  // where the claim button sits when there is none
    std::vector<Ref<Transform>> tiles;       // the day tiles that turn in
    std::vector<Ref<Image>> Geteds, Locked;
    Ref<GameObject> RewardPlayScene;

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Day reward table; the car day has no reward-panel kind.
    static SignDayReward DayReward(int day);

    void Init();
    // The garage wires its sign-in button and notice marker (either may be null).
    void AttachGarage(GameObject* signButton, GameObject* notice);
    void ShowSign();
    void OnBtnSignClick();
    void OnBtnCloseClick();
    void GetArardAndUplastSign();
    void GetSignDoubleReward();
    void SignUpdate();
    bool IsShown() const;

private:
    Routine UpdateTime();
    Routine TurnTile(Ref<Transform> tile, float wait);
    void DrawTiles(bool animate);
    void Grant(int day, int times);
    void ApplyGarageMarks();
    void ShowClaimButton(bool on);

    bool inited_ = false;
    bool offerOpen_ = false;  // a doubling offer is up: its paths claim the day
    RoutineHandle waiting_;
};

}  // namespace apex

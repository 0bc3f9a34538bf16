/*
 * Builds the shop's cards from the goods sheet, switches between its pages, takes diamonds for
 * goods and rolls the counters at the top. Opening shows the window and a page at once, then a
 * routine makes the cards a frame later. A click travels from the card to the shop, which asks the
 * player manager for the diamonds and, if it agrees, calls back into the card to hand over the
 * goods. The card then records the good, starts the counter roll and hides itself if it cannot be
 * bought again. Tabs count pages in screen order, while cards use the sheet's own page numbers.
 */
#include "rewards/shop_view.h"

#include <algorithm>

#include "ads/app_manager.h"
#include "audio/music_name.h"
#include "core/player_manager.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/scene_io/scene_io.h"
#include "platform/ui/rect_transform.h"
#include "progression/car_manager.h"
#include "progression/map_manager.h"
#include "rewards/garage_hooks.h"
#include "rewards/rewards_texts.h"
#include "rewards/rewards_ui.h"
#include "ui/text_luanger_manager.h"
#include "ui/ui_sound.h"

namespace apex {
namespace {
constexpr int kPages = 4;
constexpr float kRollTime = 0.6f;

// Gives the number a label shows now, as the starting point of a roll. A missing label counts as
// 0.
int ShownNumber(const Text* t) {
    if (!t) return 0;
    try {
        // stoi throws on text with no leading number, such as an empty label, and on values too
        // large for int; both read as 0.
        return std::stoi(t->text);
    } catch (const std::exception&) {
        return 0;
    }
}

// A good's cars that the garage does not have; empty when all exist (-1 first means every car).
std::vector<int> MissingCars(const GoodInfo& g) {
    // With ten cars, {2, 40} gives {40} and {-1} gives an empty list. A -1 after the first place
    // is reported like any other bad id. Without a CarManager the count is 0, so each ordinary id
    // counts as missing.
    std::vector<int> missing;
    if (!g.carids) return missing;
    const auto& ids = *g.carids;
    const int count = CarManager::Instance ? static_cast<int>(CarManager::Instance->cars.size()) : 0;
    for (size_t k = 0; k < ids.size(); ++k) {
        if (k == 0 && ids[k] == -1) continue;
        if (ids[k] < 0 || ids[k] >= count) missing.push_back(ids[k]);
    }
    return missing;
}
}  // namespace

void ShopView::Fields(FieldVisitor& v) {
    PanelBase<ShopView>::Fields(v);
    v("btnShowCoins", btnShowCoins);
    v("btnShowDiamond", btnShowDiamond);
    v("btnShowNos", btnShowNos);
    v("btnShowGift", btnShowGift);
    v("imgShopCoins", imgShopCoins);
    v("imgShopDiamond", imgShopDiamond);
    v("imgShopNos", imgShopNos);
    v("imgShopGift", imgShopGift);
    v("selected", selected);
    v("noselect", noselect);
    v("GoodParent", GoodParent);
    v("coins", coins);
    v("diamonds", diamonds);
    v("noss", noss);
    v("gifts", gifts);
    v("coin", coin);
    v("diamond", diamond);
    v("nos", nos);
    v("item", item);
    v("txtPlayerCoins", txtPlayerCoins);
    v("txtPlayerTickets", txtPlayerTickets);
    v("txtPlayerNos", txtPlayerNos);
    v("btnBack", btnBack);
    v("btnClose", btnClose);
    v("btnRank", btnRank);
    v("CarPos", CarPos);
    v("cardWidth", cardWidth);
    v("pageHeight", pageHeight);
    v("cardSpacing", cardSpacing);
}

void ShopView::OnCreate() {
    PanelBase<ShopView>::OnCreate();
    // One handler serves the four tabs; the number bound to each button below arrives as i, in the
    // order of the Page enum.
    auto page = RegisterNum([this](int i) {
        UISound::Play(MusicName::click);
        ShowPage(i);
    });
    RegisterBtn(btnShowDiamond, page, static_cast<int>(Diamonds));
    RegisterBtn(btnShowGift, page, static_cast<int>(Gifts));
    RegisterBtn(btnShowCoins, page, static_cast<int>(CoinsPage));
    RegisterBtn(btnShowNos, page, static_cast<int>(Nitro));
    RegisterBtn(btnBack, RegisterNull([this] { HidePanel(); }));
    RegisterBtn(btnClose, RegisterNull([this] { OnBtnCloseClick(); }));
    RegisterBtn(btnRank, RegisterNull([this] { OnBtnRankClick(); }));
}

void ShopView::OnDestroy() { PanelBase<ShopView>::OnDestroy(); }

// Tells whether the window itself is switched on; a shop without a root counts as closed.
bool ShopView::IsShown() const {
    GameObject* r = UIRoot.get();
    return r && r->activeSelf();
}

// Opens the shop on a screen page. An unknown page is logged and replaced by the diamonds page, so
// ShowPage gets an index that matches one container.
void ShopView::ShowShopPanel(int i) {
    if (i < 0 || i >= kPages) {
        Log::Error("ShopView: there is no shop page ", i, " (0 diamonds, 1 gifts, 2 coins, 3 nitro); showing page 0");
        i = Diamonds;
    }
    UpdateTopTexts();
    // The car stand and the garage screens are put away here and brought back by HidePanel, so the
    // two methods must stay in step.
    if (GameObject* c = CarPos.get()) c->SetActive(false);
    if (GarageHooks::hideScreensForShop) GarageHooks::hideScreensForShop();
    Show();
    ShowPage(i);
    // Cards are built once per shop. building_ covers the time between starting the routine and
    // its end, so reopening in that time does not start a second one and double the cards.
    if (!built_ && !building_) {
        building_ = true;
        StartRoutine(BuildPages());
    }
}

void ShopView::ShowPage(int i) {
    // Both arrays follow the Page enum: diamonds, gifts, coins, nitro. Changing one order without
    // the other would light a tab over the wrong page.
    GameObject* containers[kPages] = {imgShopDiamond.get(), imgShopGift.get(), imgShopCoins.get(), imgShopNos.get()};
    Button* tabs[kPages] = {btnShowDiamond.get(), btnShowGift.get(), btnShowCoins.get(), btnShowNos.get()};
    for (int k = 0; k < kPages; ++k) {
        if (containers[k]) containers[k]->SetActive(k == i);
        if (tabs[k])
            if (Image* img = tabs[k]->GetComponent<Image>()) img->sprite = k == i ? selected : noselect;
    }
    shownPage_ = i;
}

// Makes a card for each good id from 0 up, lets the card place itself on its page, then sizes and
// arranges each page.
Routine ShopView::BuildPages() {
    co_await NextFrame();
    GameDataGet* data = GameDataGet::Instance;
    GameObject* tmpl = item.get();
    if (!data || !tmpl) {
        Log::Error("ShopView: cannot build the cards: ", data ? "no card template" : "no goods sheet");
        // built_ stays false here, so the next opening tries again.
        building_ = false;
        co_return;
    }
    for (int id = 0; id < data->GoodNum(); ++id) {
        // The copy starts without a parent; GoodMono::Init attaches it to its page. That makes a
        // missing parent afterwards the sign that the good had no page to go to.
        GameObject* copy = Instantiate(tmpl, nullptr);
        GoodMono* card = copy ? copy->GetComponent<GoodMono>() : nullptr;
        if (!card) {
            if (copy) Destroy(copy);
            Log::Error("ShopView: the card template has no GoodMono");
            break;
        }
        copy->SetActive(true);
        card->Init(id, GoodParent);
        // The result of Init is not used, because it is also false for a good with a missing car.
        // Such a card has its data and a parent, so it is kept, hidden; only cards without either
        // are destroyed.
        if (!card->goodinfo || copy->parent() == nullptr) {
            Destroy(copy);
            continue;
        }
        gms.emplace_back(card);
    }
    for (auto& p : GoodParent)
        if (Transform* t = p.get()) {
            // Hidden cards count for the page's width.
            if (auto* rt = t->gameObject()->GetComponent<RectTransform>())
                rt->SetSize({static_cast<float>(t->childCount()) * cardWidth, pageHeight});
            LayoutCards(t);
        }
    built_ = true;
    building_ = false;
}

// Spreads the active cards evenly about the middle and skips hidden ones, so it must run again
// whenever a card is shown or hidden.
void ShopView::LayoutCards(Transform* container) {
    if (!container) return;
    std::vector<GameObject*> shown;
    for (int i = 0; i < container->childCount(); ++i)
        if (GameObject* g = container->GetChild(i)->gameObject(); g->activeSelf()) shown.push_back(g);
    const float spacing = cardSpacing;
    for (size_t k = 0; k < shown.size(); ++k) {
        // With a spacing of 400, three cards land at -400, 0 and 400, and four at -600, -200, 200
        // and 600. A single card sits at 0.
        const float x = (static_cast<float>(k) - (static_cast<float>(shown.size()) - 1) / 2) * spacing;
        shown[k]->transform()->SetLocalPosition({x, 0, 0});
    }
}

void ShopView::HidePanel() {
    UISound::Play(MusicName::click);
    Hide();
    if (GameObject* c = CarPos.get()) c->SetActive(true);
    if (GarageHooks::showGarageScreen) GarageHooks::showGarageScreen();
}

void ShopView::OnBtnCloseClick() {
    UISound::Play(MusicName::click);
    HidePanel();
}

void ShopView::OnBtnRankClick() {
    // Without a MapManager the leaderboard is asked for with level 0.
    const int level = MapManager::Instance ? MapManager::Instance->PassMaxLevel() : 0;
    AppManager::ShowLeaderboardsRequested(level, 1);
}

// Exchanges dia diamonds for whatever action hands over. The action runs only when GetTickets
// accepts the price; otherwise the player gets a notice and the error sound, and nothing is handed
// over.
void ShopView::ShopDiaTranCoin(int dia, const std::function<void()>& action) {
    PlayerManager* pm = PlayerManager::Instance;
    if (pm && pm->GetTickets(dia)) {
        if (action) action();
        // Nitro and diamonds are written at once, after the action has changed them. Coins are
        // left alone, so after a purchase the delayed roll has only the coin counter to move.
        if (Text* t = txtPlayerNos.get()) t->text = std::to_string(pm->Nos());
        if (Text* t = txtPlayerTickets.get()) t->text = std::to_string(pm->Tickets());
        return;
    }
    RewardsUI::Toast(TextLuangerManager::GetStringByTag(TextTag::NOT_Enough_Diamond));
    UISound::Play(MusicName::wrong);
}

void ShopView::UpdateTopTexts() {
    PlayerManager* pm = PlayerManager::Instance;
    if (!pm) return;
    if (Text* t = txtPlayerCoins.get()) t->text = std::to_string(pm->Coins());
    if (Text* t = txtPlayerTickets.get()) t->text = std::to_string(pm->Tickets());
    if (Text* t = txtPlayerNos.get()) t->text = std::to_string(pm->Nos());
}

void ShopView::UpdateTopTextWithAni(float waitTime) {
    // Two rolls at once would write different numbers into the same labels, so the earlier one is
    // stopped first.
    StopRoutine(rolling_);
    rolling_ = StartRoutine(RollTopTexts(waitTime));
}

// Moves the three counters from what they show to the player's real amounts over kRollTime
// seconds, after an optional wait.
Routine ShopView::RollTopTexts(float waitTime) {
    if (waitTime > 0) co_await Seconds(waitTime);
    Ref<Text> texts[3] = {txtPlayerCoins, txtPlayerTickets, txtPlayerNos};
    int from[3];
    // Starting values are read after the wait, so changes made to the labels during it are taken
    // into account.
    for (int k = 0; k < 3; ++k) from[k] = ShownNumber(texts[k].get());
    float timer = 0;
    while (true) {
        co_await NextFrame();
        PlayerManager* pm = PlayerManager::Instance;
        if (!pm) co_return;
        // The targets are read again each frame, so an amount that changes during the roll still
        // ends on the right number.
        const int to[3] = {pm->Coins(), pm->Tickets(), pm->Nos()};
        timer += Time::deltaTime();
        // k runs from 0 to 1 and is capped there, which makes the last frame write the exact
        // target. From 1000 to 7000 coins, half of the 0.6 s gives k = 0.5 and shows 4000.
        const float k = std::min(timer / kRollTime, 1.f);
        for (int i = 0; i < 3; ++i)
            if (Text* t = texts[i].get())
                t->text = std::to_string(static_cast<long long>(from[i] + static_cast<double>(to[i] - from[i]) * k));
        if (k >= 1) co_return;
    }
}

void GoodMono::Fields(FieldVisitor& v) {
    v("Img", Img);
    v("imgGetType", imgGetType);
    v("txtInfoGet", txtInfoGet);
    v("txtGiftname", txtGiftname);
    v("giftBox", giftBox);
    v("money", money);
    v("imgdia", imgdia);
    v("txtdiscount", txtdiscount);
    v("discountBadge", discountBadge);
    v("txtcost", txtcost);
    v("btnClick", btnClick);
    v("tusi", tusi);
    v("goldColor", goldColor);
}

// Fills the card from the sheet and hangs it on its page. True also covers a good the player
// already owns, whose card is hidden.
bool GoodMono::Init(int goodid, const std::vector<Ref<Transform>>& parents) {
    GameDataGet* data = GameDataGet::Instance;
    goodinfo = data ? data->GetGoodInfo(goodid) : std::nullopt;
    if (!goodinfo) return false;
    const GoodInfo& g = *goodinfo;
    // Here page is the sheet's number, an index into GoodParent, and not the number of a tab.
    Transform* parent = g.page >= 0 && g.page < static_cast<int>(parents.size()) ? parents[g.page].get() : nullptr;
    if (!parent) {
        Log::Error("ShopView: good ", g.id, " is on page ", g.page, ", which the shop does not have; not offered");
        return false;
    }
    gameObject()->SetParent(parent->gameObject(), false);
    transform()->SetLocalScale({1, 1, 1});
    gameObject()->name = "good" + std::to_string(g.id);
    // The gift box starts hidden and only the gift branch below turns it on.
    if (GameObject* box = giftBox.get()) box->SetActive(false);

    ShopView* shop = ShopView::Instance;
    // Picks the card's picture by picid from its page's list. A missing shop or an index outside
    // the list gives a warning and an empty picture, and the good is still offered.
    auto pick = [&](const std::vector<std::shared_ptr<Sprite>>* list) -> std::shared_ptr<Sprite> {
        if (!list || g.picid < 0 || g.picid >= static_cast<int>(list->size())) {
            Log::Warn("ShopView: good ", g.id, " has no picture ", g.picid);
            return nullptr;
        }
        return (*list)[g.picid];
    };
    Image* icon = imgGetType.get();
    Text* amount = txtInfoGet.get();
    std::shared_ptr<Sprite> picture;
    switch (g.page) {
        case 0:
            if (amount) {
                amount->text = std::to_string(g.coinsnum);
                amount->color = goldColor;
            }
            if (icon && shop) icon->sprite = shop->coin;
            picture = pick(shop ? &shop->coins : nullptr);
            break;
        case 1:
            if (amount) {
                amount->text = std::to_string(g.diamondnum);
                amount->color = Color(0.8f, 0.9019608f, 1, 1);
            }
            if (icon && shop) icon->sprite = shop->diamond;
            picture = pick(shop ? &shop->diamonds : nullptr);
            break;
        case 2:
            if (amount) {
                amount->text = std::to_string(g.nosnum);
                amount->color = Color::white();
            }
            if (icon && shop) icon->sprite = shop->nos;
            picture = pick(shop ? &shop->noss : nullptr);
            break;
        default:
            // Gifts may hold several things at once, so they show a box and a title in place of
            // one amount and its icon.
            if (amount) amount->gameObject()->SetActive(false);
            if (GameObject* box = giftBox.get()) box->SetActive(true);
            if (Text* t = txtGiftname.get())
                t->text = TextLuangerManager::FindById(RewardsText::GiftTitle + g.id).value_or(g.itemName);
            if (icon) icon->gameObject()->SetActive(false);
            picture = pick(shop ? &shop->gifts : nullptr);
            break;
    }
    if (Image* i = Img.get()) i->sprite = picture;
    if (Text* t = money.get()) t->text = g.money;
    // Type 1 is the kind Request sells for diamonds, so only those cards carry the diamond mark.
    if (Image* d = imgdia.get()) d->gameObject()->SetActive(g.good_type == 1);
    if (GameObject* badge = discountBadge.get()) badge->SetActive(!g.discount.empty());
    if (Text* t = txtdiscount.get()) t->text = g.discount;
    if (Text* t = txtcost.get()) {
        t->gameObject()->SetActive(!g.cost.empty());
        t->text = g.cost;
    }
    // This check comes before the click listener is added, so a gift naming a car that does not
    // exist cannot be bought through its card.
    if (const auto missing = MissingCars(g); !missing.empty()) {
        Log::Error("ShopView: good ", g.id, " (", g.itemName, ") names car ", missing.front(),
                   ", which the garage does not have; the good is not offered");
        gameObject()->SetActive(false);
        return false;
    }
    // A one-time good the player already has stays hidden and gets no listener.
    if (!g.rebuy && PlayerManager::Instance && PlayerManager::Instance->CheckForHave(g.id)) {
        gameObject()->SetActive(false);
        return true;
    }
    if (Button* b = btnClick.get()) b->onClick.AddListener([this] { Request(); });
    return true;
}

// Handles a click on the card. Only goods of type 1 go on to payment; the others end in a notice.
void GoodMono::Request() {
    if (!goodinfo) return;
    const GoodInfo& g = *goodinfo;
    PlayerManager* pm = PlayerManager::Instance;
    if (!g.rebuy && pm && pm->CheckForHave(g.id)) return;  // already granted: never charged twice
    if (g.good_type != 1) {
        // Store purchases have no store on this build.
        RewardsUI::Toast(TextLuangerManager::GetStringByTag(TextTag::Message_sorry_we_can));
        return;
    }
    ShopView* shop = ShopView::Instance;
    if (!shop) return;
    // The action holds a reference that it checks before use, so it does nothing if the card is
    // gone by then.
    Ref<GoodMono> self(this);
    shop->ShopDiaTranCoin(g.price, [self] {
        if (GoodMono* m = self.get()) m->GetSomething();
    });
}

// Hands over everything the good contains. Payment is not checked here, so it should be reached
// through ShopDiaTranCoin.
void GoodMono::GetSomething() {
    if (!goodinfo) return;
    const GoodInfo& g = *goodinfo;
    PlayerManager* pm = PlayerManager::Instance;
    if (!pm) return;
    pm->AddCoins(g.coinsnum);
    pm->AddTickets(g.diamondnum);
    pm->AddNos(g.nosnum);
    if (CarManager* cm = CarManager::Instance; cm && g.carids && !g.carids->empty()) {
        const auto& ids = *g.carids;
        // A leading -1 unlocks every car and the rest of the list is ignored.
        if (ids.front() == -1) {
            cm->UnLockedAllCar();
        } else {
            for (int id : ids) {
                if (id >= 0 && id < static_cast<int>(cm->cars.size()))
                    cm->UnLockedOneCar(id);
                else
                    Log::Error("ShopView: good ", g.id, " names car ", id, ", which the garage does not have; skipped");
            }
        }
    }
    const std::string text = TextLuangerManager::GetStringById(g.des);
    if (tusi)
        RewardsUI::Toast(text);
    else
        RewardsUI::Gift(Img.get() ? Img.get()->sprite : nullptr, text);
    // Recording the good is what makes CheckForHave refuse a second purchase of a one-time good,
    // in Request and when the cards are next built.
    pm->SetGoodHave(g.id);
    if (ShopView* shop = ShopView::Instance; shop && shop->IsShown()) shop->UpdateTopTextWithAni(1);
    Haved();
    UISound::Play(MusicName::reward);
}

// Takes a one-time good off the page after purchase; goods that can be bought again stay.
void GoodMono::Haved() {
    if (!goodinfo || goodinfo->rebuy) return;
    gameObject()->SetActive(false);
    // The card must already be inactive here, since LayoutCards closes the gap by counting only
    // active ones.
    if (ShopView* shop = ShopView::Instance) shop->LayoutCards(transform()->parent());
}

void CoinsJump::Fields(FieldVisitor& v) {
    v("ac", ac);
    v("timer", timer);
}

// The resting place is kept once, and each frame's offset is measured from it, so the movement
// cannot drift.
void CoinsJump::Awake() { startPos = transform()->localPosition(); }

void CoinsJump::Update() {
    timer += Time::deltaTime();
    // The curve's value is scaled to 20 units of height: 0.5 lifts the icon by 10. The timer is
    // never reset here, so repeating is up to the curve.
    transform()->SetLocalPosition({startPos.x, startPos.y + 20 * ac.Evaluate(timer), 0});
}

}  // namespace apex

#!/usr/bin/env python3
"""Writes the configuration sheets of assets/data/, the car templates of assets/prefabs/ (bodies from make_cars.py) and
the game context (assets/prefabs/GameContext.json, placed by scenes/Boot.json and scenes/Garage.json) from the design
tables below.

The tables are the design: car classes and upgrade curves, the episode plan, opponents, shop
goods and every text the sheets refer to. Run it again after changing a table and commit the
output.
"""
import json
import sys
import os

from make_cars import car_prefab

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
OUT = os.path.join(ASSETS, "data")
LANGS = ["English", "Chinese", "French", "Spainish", "Portuguese", "German", "Russian", "Arabic", "Japanese", "Korean"]

COINS, DIAMONDS = 0, 1

# ---------------------------------------------------------------- player
# A new player can afford the first upgrade of the starter car (800) but not the second car (12000).
PLAYER = dict(defaultcoins=3000, defaultdiamond=20, defaultnos=5, defaultcoinsByAds=500, defaultnosByAds=2)

# ---------------------------------------------------------------- cars
# name, class, buying price, rows, (speed lo, hi), (engine torque lo, hi), (brake lo, hi),
# (nitro lo, hi), first step price, price growth, steps from which upgrades cost diamonds
CARS = [
    ("Sparrow", "C",   (COINS, 0),        5, (180, 230), (2400, 3600), (1800, 2600), (10, 18), 800,  1.45, None),
    ("Falcon",  "C",   (COINS, 12000),    6, (195, 250), (2800, 4300), (2000, 3000), (12, 22), 1200, 1.45, None),
    ("Viper",   "B",   (COINS, 30000),    6, (215, 275), (3400, 5200), (2400, 3600), (15, 26), 2000, 1.45, None),
    ("Stinger", "A",   (DIAMONDS, 120),   7, (235, 300), (4200, 6400), (2800, 4200), (18, 31), 3000, 1.40, 6),
    ("Phantom", "S",   (COINS, 90000),    7, (255, 325), (5000, 7600), (3200, 4900), (22, 36), 4500, 1.40, 6),
    ("Tempest", "SS",  (DIAMONDS, 320),   8, (275, 350), (6000, 8700), (3800, 5600), (26, 42), 6000, 1.35, 6),
    ("Vortex",  "SS",  (DIAMONDS, 450),   8, (285, 365), (6400, 9200), (4000, 6000), (28, 45), 7000, 1.35, 6),
    ("Apex",    "SSS", (DIAMONDS, 800),   8, (305, 400), (7200, 10000), (4600, 7000), (32, 50), 9000, 1.35, 5),
]
# Diamond prices of the late steps: one diamond per ~250 coins of the coin curve.
COINS_PER_DIAMOND = 250

# Factory paint of each car (body "_DiffuseColor").
CAR_COLORS = [
    (0.93, 0.93, 0.90, 1), (0.85, 0.12, 0.10, 1), (0.10, 0.55, 0.20, 1), (0.98, 0.75, 0.05, 1),
    (0.12, 0.12, 0.14, 1), (0.10, 0.30, 0.85, 1), (0.55, 0.10, 0.75, 1), (0.95, 0.45, 0.05, 1),
]

# ---------------------------------------------------------------- opponents
# name, class, top speed, acceleration, body colour
AI_CARS = [
    ("Comet",   "C",   160, 1900, (0.80, 0.80, 0.82, 1)),
    ("Hornet",  "C",   170, 2200, (0.95, 0.80, 0.10, 1)),
    ("Jackal",  "B",   190, 2800, (0.60, 0.40, 0.20, 1)),
    ("Cobra",   "B",   225, 3800, (0.20, 0.65, 0.30, 1)),
    ("Lynx",    "A",   245, 4600, (0.85, 0.85, 0.95, 1)),
    ("Mamba",   "A",   260, 5200, (0.15, 0.15, 0.15, 1)),
    ("Talon",   "S",   280, 6100, (0.70, 0.10, 0.10, 1)),
    ("Wraith",  "SS",  310, 7300, (0.35, 0.35, 0.45, 1)),
    ("Cyclone", "SS",  330, 8200, (0.10, 0.70, 0.80, 1)),
    ("Nemesis", "SSS", 365, 9300, (0.75, 0.05, 0.35, 1)),
]

# ---------------------------------------------------------------- episodes
# Each episode: name texts, opponent pool (AI ids, weakest first), a lap time in seconds an average
# upgraded car of the episode manages, exam entry price, exam condition texts.
EPISODES = [
    dict(name=("Harbour Sprint", "港湾冲刺"), pool=[0, 1, 2], exam=(COINS, 4000),
         levels=[("Dockside Warm-up", "码头热身"), ("Crane Alley", "吊车巷"), ("Container Maze", "集装箱迷宫"),
                 ("Lighthouse Run", "灯塔之路")],
         exam_name=("Harbour Exam", "港湾考核"),
         exam_des=[("Finish in first place", "以第一名完成比赛"), ("Beat the clock", "在限定时间内完成")]),
    dict(name=("Desert Heat", "沙漠热浪"), pool=[1, 2, 3, 4], exam=(COINS, 9000),
         levels=[("Dune Drift", "沙丘漂移"), ("Canyon Echo", "峡谷回声"), ("Mirage Straight", "海市蜃楼直道"),
                 ("Oasis Loop", "绿洲环道"), ("Sandstorm", "沙暴")],
         exam_name=("Desert Exam", "沙漠考核"),
         exam_des=[("Finish in first place", "以第一名完成比赛"), ("Beat the clock", "在限定时间内完成"),
                   ("Use nitro wisely", "合理使用氮气")]),
    dict(name=("Neon City", "霓虹都市"), pool=[2, 3, 4, 5, 6], exam=(DIAMONDS, 30),
         levels=[("Midnight Boulevard", "午夜大道"), ("Tunnel Rush", "隧道疾驰"), ("Skyline Bridge", "天际大桥"),
                 ("Downtown Chase", "市中心追逐"), ("Neon Hairpins", "霓虹发夹弯")],
         exam_name=("City Exam", "都市考核"),
         exam_des=[("Finish in first place", "以第一名完成比赛"), ("Beat the clock", "在限定时间内完成")]),
    dict(name=("Alpine Pass", "高山隘口"), pool=[4, 5, 6, 7], exam=(DIAMONDS, 45),
         levels=[("Pine Forest", "松林道"), ("Glacier Edge", "冰川边缘"), ("Summit Climb", "登顶之路"),
                 ("Avalanche Run", "雪崩险道"), ("Frozen Lake", "冰湖"), ("Eagle's Nest", "鹰巢")],
         exam_name=("Alpine Exam", "高山考核"),
         exam_des=[("Finish in first place", "以第一名完成比赛"), ("Beat the clock", "在限定时间内完成"),
                   ("Keep clear of the walls", "尽量避免撞墙")]),
    dict(name=("Coastal Grand Prix", "海岸大奖赛"), pool=[5, 6, 7, 8], exam=(DIAMONDS, 60),
         levels=[("Cliff Road", "悬崖公路"), ("Sunset Bay", "日落海湾"), ("Seaside Sweepers", "海滨弯道"),
                 ("Pier Sprint", "栈桥冲刺"), ("Tidal Rush", "潮汐疾驰"), ("Coral Circuit", "珊瑚赛道")],
         exam_name=("Grand Prix Exam", "大奖赛考核"),
         exam_des=[("Finish in first place", "以第一名完成比赛"), ("Beat the clock", "在限定时间内完成")]),
    dict(name=("Legends Circuit", "传奇赛道"), pool=[6, 7, 8, 9], exam=(DIAMONDS, 80),
         levels=[("Hall of Fame", "名人堂"), ("Champion's Curve", "冠军弯"), ("Thunder Straight", "雷霆直道"),
                 ("Night Endurance", "夜间耐力赛"), ("Final Lap", "最后一圈"), ("Crown of Speed", "速度之冠")],
         exam_name=("Legends Exam", "传奇考核"),
         exam_des=[("Finish in first place", "以第一名完成比赛"), ("Beat the clock", "在限定时间内完成"),
                   ("Win without a scratch", "零碰撞获胜")]),
]
REWARD_GROWTH = 1.07  # each level pays 7% more than the one before
# Race scenes: lap length in metres and the number of layouts each scene authors.
RACE_SCENES = {1: (1984, 2), 2: (2708, 2), 3: (3562, 2), 4: (2513, 2), 5: (1591, 1), 6: (2290, 2)}
# The scenes each episode races on, in the order its levels visit them.
EPISODE_SCENES = [[2, 5], [3, 5], [1, 6], [4, 6], [2, 3], [1, 4, 5, 6]]
# Average race speed (m/s) a good driver holds in each episode's cars; sets the time limits.
EPISODE_PACE = [33.0, 35.0, 37.0, 39.0, 41.0, 43.0]
# Mode of the k-th regular level of an episode.
MODE_CYCLE = [0, 1, 0, 2, 1, 0]

LEVEL_DESC = {
    0: ("Race the pack and take the top spot.", "与对手同场竞速，夺得第一名。"),
    1: ("Reach the finish before the clock runs out.", "在倒计时结束前冲过终点。"),
    2: ("Every 15 seconds the last car is knocked out. Stay ahead!", "每15秒淘汰最后一名，保持领先！"),
    3: ("Pass the exam to open this episode.", "通过考核即可解锁本章节。"),
}

# ---------------------------------------------------------------- shop
# page 0 coins, 1 diamonds, 2 nitro, 3 gifts. good_type 1: exchanged for diamonds in the shop;
# good_type 0: store purchase shown with its price text. Gift titles are shown as written, in the
# game's display language (Chinese), like every other text.
GOODS = [
    # itemName, good_type, page, money, discount, cost, picid, price, coins, diamonds, nos, carids, rebuy, (en, zh)
    ("coins_small",  1, 0, "10",    "",     "",      0, 10,  3000,   0,   0,  [], True,  ("You got 3000 coins!", "获得3000金币！")),
    ("coins_medium", 1, 0, "30",    "+10%", "",      1, 30,  9900,   0,   0,  [], True,  ("You got 9900 coins!", "获得9900金币！")),
    ("coins_large",  1, 0, "90",    "+25%", "",      2, 90,  33750,  0,   0,  [], True,  ("You got 33750 coins!", "获得33750金币！")),
    ("coins_huge",   1, 0, "250",   "+40%", "",      3, 250, 105000, 0,   0,  [], True,  ("You got 105000 coins!", "获得105000金币！")),
    ("dia_small",    0, 1, "$0.99", "",     "",      0, 0,   0,      60,  0,  [], True,  ("You got 60 diamonds!", "获得60钻石！")),
    ("dia_medium",   0, 1, "$4.99", "+10%", "",      1, 0,   0,      330, 0,  [], True,  ("You got 330 diamonds!", "获得330钻石！")),
    ("dia_large",    0, 1, "$9.99", "+20%", "",      2, 0,   0,      720, 0,  [], True,  ("You got 720 diamonds!", "获得720钻石！")),
    ("nos_small",    1, 2, "5",     "",     "",      0, 5,   0,      0,   5,  [], True,  ("You got 5 nitro tanks!", "获得5个氮气瓶！")),
    ("nos_medium",   1, 2, "18",    "+10%", "",      1, 18,  0,      0,   20, [], True,  ("You got 20 nitro tanks!", "获得20个氮气瓶！")),
    ("nos_large",    1, 2, "40",    "+25%", "",      2, 40,  0,      0,   50, [], True,  ("You got 50 nitro tanks!", "获得50个氮气瓶！")),
    ("新手礼包", 1, 3, "30",    "-50%", "60",    0, 30,  10000,  0,   10, [], False, ("Starter Pack: 10000 coins and 10 nitro tanks!", "新手礼包：10000金币和10个氮气瓶！")),
    ("车手礼包",   1, 3, "200",   "-40%", "330",   1, 200, 50000,  0,   30, [3], False, ("Racer Pack: Stinger unlocked, 50000 coins and 30 nitro tanks!", "车手礼包：解锁毒刺，获得50000金币和30个氮气瓶！")),
    ("传奇礼包",  1, 3, "1200",  "-60%", "3000",  2, 1200, 0,     0,   50, [-1], False, ("Legend Pack: every car unlocked and 50 nitro tanks!", "传奇礼包：解锁全部赛车，获得50个氮气瓶！")),
]

DRIVERS = [
    ("Max Turner", "马克斯·特纳"), ("Lena Fischer", "莉娜·菲舍尔"), ("Diego Ramos", "迭戈·拉莫斯"),
    ("Yuki Sato", "佐藤由纪"), ("Chen Hao", "陈浩"), ("Aisha Khan", "艾莎·汗"), ("Ivan Petrov", "伊万·彼得罗夫"),
    ("Sofia Rossi", "索菲亚·罗西"), ("Lucas Martin", "卢卡斯·马丁"), ("Mina Park", "朴敏娜"),
    ("Omar Haddad", "奥马尔·哈达德"), ("Emma Clarke", "艾玛·克拉克"), ("Kenji Mori", "森健二"),
    ("Ana Costa", "安娜·科斯塔"), ("Felix Wagner", "费利克斯·瓦格纳"), ("Nora Lind", "诺拉·林德"),
    ("Rafael Silva", "拉斐尔·席尔瓦"), ("Zoe Laurent", "佐伊·洛朗"), ("Arjun Mehta", "阿琼·梅塔"),
    ("Li Na", "李娜"), ("Jack Miller", "杰克·米勒"), ("Elena Popova", "叶莲娜·波波娃"),
    ("Tom Becker", "汤姆·贝克尔"), ("Sara Nilsson", "萨拉·尼尔森"),
]

# Texts of the tutorial (ids 6300-6399): its prompts, keeping their English wording, and the
# layout choice.
GUIDE_TEXTS = {
    6300: ("Tilt device to control direction", "左右倾斜设备来控制方向"),
    6301: ("Top to control direction", "点击方向键来控制方向"),
    6302: ("Tap to brake or reserver", "点击刹车或倒车"),
    6303: ("Hold steering wheel and brake gently to complete drift", "按住方向键，再轻点刹车，完成漂移"),
    6304: ("Tilt device and brake gently to complete drift", "倾斜设备并轻点刹车，完成漂移"),
    6305: ("Tap to use Nitro sprint", "点击使用氮气冲刺"), 6306: ("Tap again to use", "再次点击使用"),
    6307: ("How do you want to steer?", "选择你的操控方式"), 6308: ("Tilt", "重力感应"),
    6309: ("Tilt your phone left and right", "左右倾斜手机来转向"), 6310: ("Buttons", "按键"),
    6311: ("Tap the arrows on the left", "点击左下角的方向键"),
    6312: ("You can change it later in the pause menu", "之后可以在暂停菜单中更改"),
    6313: ("Tutorial", "新手教程"),
}

# Texts of the sign-in, lucky wheel, reward offer and shop panels (ids 6000-6099), and the gift
# titles of the shop in both languages (6100 + good id). The notices keep their English wording.
REWARD_TEXTS = {
    6000: ("+ {0} N2O", "氮气 +{0}"), 6001: ("+ {0} Coins", "金币 +{0}"), 6002: ("+ {0} Diamonds", "钻石 +{0}"),
    6003: ("+ {0} Diamond", "钻石 +{0}"), 6004: ("no chance for today", "今天的免费次数已用完"),
    6005: ("Got 1 Free Chance", "获得1次免费抽奖"),
    **{6010 + d: (f"Day {d + 1}", f"第{d + 1}天") for d in range(7)},
    6020: ("Claim", "领取"), 6021: ("Vortex", "旋风跑车"), 6022: ("Spin", "抽奖"), 6023: ("Shop", "商店"),
    6024: ("Leaderboard", "排行榜"), 6026: ("No, thanks", "不用了"), 6028: ("Come back tomorrow", "明天再来领取"),
    6029: ("All seven gifts claimed!", "七日礼包已全部领取！"), 6030: ("Get ×2", "领取×2"),
}
# Words of the race HUD and its intro (ids 7100-7199), set by UIWjTextInt in the race kit.
HUD_TEXTS = {
    7100: ("POS", "名次"), 7101: ("LAP", "圈数"), 7102: ("LIMIT", "限时"), 7103: ("NEXT OUT IN", "淘汰倒计时"),
    7104: ("KM/H", "公里/时"), 7105: ("WRONG WAY", "逆行"), 7106: ("BOOST", "加速"), 7107: ("BRAKE", "刹车"),
    7108: ("CAM", "视角"), 7109: ("TILT", "重力"), 7110: ("ARROWS", "按键"), 7111: ("SHOT", "截图"),
    7112: ("SCREENSHOT MODE", "截图模式"),
}
GIFT_TITLES = {10: ("Starter Pack", "新手礼包"), 11: ("Racer Pack", "车手礼包"), 12: ("Legend Pack", "传奇礼包")}

# Words of the race's pause and results screens (ids 6200-6299). The line formats keep the race's
# own English wording ("Lap1", "N2O used 2,Crash 0", "Total   01:02.03", "Get 3 Nos").
RACE_TEXTS = {
    6200: ("Out of nitro!", "氮气用完了！"), 6201: ("Watch a video to get 3 nitro tanks.", "观看视频即可获得3个氮气瓶。"),
    6202: ("Steering", "操控方式"), 6203: ("Tilt", "重力感应"), 6204: ("Buttons", "按键"),
    6205: ("Chase", "车外"), 6206: ("Cockpit", "车内"), 6207: ("Lap{0}", "第{0}圈"),
    6208: ("N2O used {0},Crash {1}", "氮气 {0} 次，碰撞 {1} 次"), 6209: ("Total   {0}", "总计   {0}"),
    6210: ("Pass", "通过"), 6211: ("Fail", "失败"), 6212: ("Get 3 Nos", "获得3个氮气瓶"),
    6213: ("YOU WIN!", "胜利！"), 6214: ("RACE LOST", "比赛失败"), 6215: ("Position", "名次"),
    6216: ("Time", "用时"), 6217: ("Best time", "最佳成绩"), 6218: ("Rewards", "奖励"), 6219: ("Total", "总计"),
    6220: ("Driver", "车手"), 6221: ("Car", "赛车"), 6222: ("+3", "+3"), 6223: ("vs best", "与最佳相比"),
    6224: ("No reward this time. Try again!", "本次没有奖励，再试一次吧！"), 6225: ("Rate", "评分"),
    6226: ("Later", "以后再说"), 6227: ("No.", "名次"),
}
# Rows of the static text sheet rewritten here: the star prize caption takes the star count.
STATIC_TEXT_FIXES = {94: ("{0}-star prize", "{0}星奖励")}

# Text id ranges of the dynamic text sheet.
EPISODE_NAME, LEVEL_NAME, LEVEL_DESC_ID, EXAM_DES, GOOD_DES, UI_TEXT = 1000, 2000, 3000, 4000, 5000, 7000

# Words of the garage screens (ids 7000 up) that have no tag of the static sheet; the scenes name them by key
# (tools/make_menu.py looks the ids up here). Append only: an id, once used, keeps its meaning.
UI_TEXTS = [
    ("tap_to_play", "Tap to play", "点击开始"),
    ("language", "Language", "语言"),
    ("exit_title", "Leave Apex Drift?", "要退出极速漂移吗？"),
    ("yes", "Yes", "是"),
    ("no", "No", "否"),
    ("select_level", "Choose a level", "选择关卡"),
    ("boosts_title", "Boosts for the next race", "下一场比赛的增益"),
    ("entry_fee", "Entry fee", "报名费"),
    ("take_exam", "Take the exam", "参加考核"),
    ("best_time", "Best", "最佳"),
    ("reward", "Reward", "奖励"),
    ("hint", "Tip", "提示"),
    ("consent_title", "Your privacy", "您的隐私"),
    ("consent_body", "We show adverts to keep Apex Drift free. May our advertising partners use your data to show "
                     "adverts that suit you? You can read how we use it in our privacy policy.",
     "我们通过展示广告让极速漂移保持免费。是否允许我们的广告合作伙伴使用您的数据，为您展示更合适的广告？"
     "您可以在隐私政策中了解我们如何使用这些数据。"),
    ("consent_yes", "Yes, suit me", "好的，为我定制"),
    ("consent_no", "No, thanks", "不用了，谢谢"),
    ("privacy_policy", "Privacy policy", "隐私政策"),
    ("steering", "Steering", "操控方式"),
    ("tilt", "Tilt", "重力感应"),
    ("buttons", "Buttons", "按键"),
    ("view", "View", "视角"),
    ("cockpit", "Cockpit", "车内"),
    ("chase", "Chase", "车外"),
    ("price", "Price", "价格"),
    ("waiting_video", "Waiting for a video…", "正在等待视频…"),
    ("rate", "Rate", "评分"),
    ("later", "Later", "以后再说"),
    ("exam", "Exam", "考核"),
    ("advert_test", "Advert test", "广告测试"),
    ("load", "Load", "加载"),
    ("show", "Show", "展示"),
    ("close", "Close", "关闭"),
    ("locked_car", "Locked", "未解锁"),
    ("episodes", "Episodes", "章节"),
    ("free_video", "Free", "免费"),
    ("apply_paint", "Apply", "应用"),
    ("factory_paint", "Factory", "原厂色"),
    ("game_title", "APEX DRIFT", "极速漂移"),
    ("loading_level", "Loading the track…", "赛道加载中…"),
    ("ad_reward", "Rewarded video", "激励视频"),
    ("ad_fullscreen", "Full-screen video", "全屏视频"),
    ("ad_interstitial", "Interstitial", "插屏广告"),
    ("ad_banner", "Banner", "横幅广告"),
    ("ad_feed", "Feed", "信息流广告"),
    ("ad_notices", "SDK notices", "SDK回调"),
    ("tutorial", "Tutorial", "新手教程"),
    ("new_badge", "New", "新"),
    ("graphics", "Graphics", "画质"),
    ("quality_auto", "Auto", "自动"),
    ("quality_low", "Low", "低"),
    ("quality_medium", "Medium", "中"),
    ("quality_high", "High", "高"),
]


def ui_text_id(key):
    for i, (k, _, _) in enumerate(UI_TEXTS):
        if k == key:
            return UI_TEXT + i
    raise KeyError(key)


def lerp(a, b, t):
    return a + (b - a) * t


def car_rows():
    rows = []
    for carid, (name, rate, price, n, spd, acc, brk, nos, p0, growth, dia_from) in enumerate(CARS):
        for lv in range(n):
            t = lv / (n - 1)
            step_price = 0 if lv == 0 else int(round(p0 * growth ** (lv - 1), -2))
            kind = COINS
            if dia_from is not None and lv >= dia_from:
                kind, step_price = DIAMONDS, max(10, int(round(step_price / COINS_PER_DIAMOND)))

            def step(lo_hi, offset=0):
                # The four properties are priced a little apart so upgrades feel distinct.
                p = step_price if lv == 0 or kind == DIAMONDS else int(round(step_price * (1 + offset), -1))
                return [kind, p, int(round(lerp(lo_hi[0], lo_hi[1], t)))]

            nos_step = step(nos, 0.1)
            rows.append(dict(
                objid=len(rows), carid=carid, level=lv, carname=name, carname2=name.upper(), rate=rate,
                price=list(price), carMaxSpeed=step(spd), carAcc=step(acc, -0.1), carBrake=step(brk, -0.25),
                carNos=[float(nos_step[0]), float(nos_step[1]), float(round(lerp(nos[0], nos[1], t), 1))]))
    return rows


def map_rows(texts):
    rows = []
    for e, ep in enumerate(EPISODES):
        texts[EPISODE_NAME + e] = ep["name"]
        exam_des_ids = []
        for k, d in enumerate(ep["exam_des"]):
            texts[EXAM_DES + e * 10 + k] = d
            exam_des_ids.append(EXAM_DES + e * 10 + k)
        levels = ep["levels"] + [ep["exam_name"]]
        n = len(levels)
        for k, lname in enumerate(levels):
            mapid = len(rows)
            isexam = k == n - 1
            mode = 3 if isexam else MODE_CYCLE[k % len(MODE_CYCLE)]
            difficulty = k / (n - 1)
            laps = 3 if isexam else (1 + (k + e) % 3)
            if mode == 2:
                laps = max(laps, 2)  # room for the eliminations
            pool = ep["pool"]
            ai_count = min(7, 3 + k // 2 + (1 if isexam else 0) + e // 3)
            # Opponents in start order: strongest at the back of the grid, weakest at the front.
            strongest = min(len(pool) - 1, int(round(difficulty * (len(pool) - 1))))
            ai = [pool[min(strongest, (i * (strongest + 1)) // ai_count)] for i in range(ai_count)]
            venues = [(sc, li) for sc in EPISODE_SCENES[e] for li in range(RACE_SCENES[sc][1])]
            sceneid, levelindex = venues[k % len(venues)]
            lap_time = RACE_SCENES[sceneid][0] / EPISODE_PACE[e] * (1.0 - 0.04 * difficulty)
            passtimer = round(laps * lap_time * (1.10 if mode == 1 else 1.06), 1) if mode in (1, 3) else 0.0
            # Rewards rise level by level through the whole game, exams included.
            scale = REWARD_GROWTH ** mapid
            price = [int(round(300 * scale, -1)), int(round(500 * scale, -1)), int(round(800 * scale, -1))]
            texts[LEVEL_NAME + mapid] = lname
            texts[LEVEL_DESC_ID + mapid] = LEVEL_DESC[mode]
            rows.append(dict(
                episodeid=e, episode_name=EPISODE_NAME + e, isexam=isexam,
                exam_cost=list(ep["exam"]) if isexam else [COINS, 0],
                level_name=LEVEL_NAME + mapid, scene_name=f"{e + 1}-{k + 1}" if not isexam else f"{e + 1}-EX",
                exam_des=exam_des_ids if isexam else [], desc=LEVEL_DESC_ID + mapid, mode=mode,
                passtimer=passtimer, sceneid=sceneid, levelindex=levelindex, limitCar="",
                lap=laps, first_price=int(round(1000 * scale, -1)), price=price,
                record=int(round(400 * scale, -1)), advice_car=min(7, e + (1 if difficulty > 0.5 else 0)),
                level_unlock_price=[COINS, int(round(2000 * scale, -2))], aiInfoId=ai))
    return rows


def goods_rows(texts):
    rows = []
    for gid, (item, gtype, page, money, disc, cost, pic, price, c, d, n, cars, rebuy, des) in enumerate(GOODS):
        texts[GOOD_DES + gid] = des
        rows.append(dict(id=gid, good_type=gtype, page=page, itemName=item, money=money, discount=disc, cost=cost,
                         picid=pic, price=price, coinsnum=c, diamondnum=d, nosnum=n, carids=cars, rebuy=rebuy,
                         des=GOOD_DES + gid, temp=""))
    return rows


def text_row(key, en, zh):
    row = {"languageKey": key}
    for lang in LANGS:
        row[lang] = ""
    row["English"], row["Chinese"] = en, zh
    return row


def write(name, field, rows):
    path = os.path.join(OUT, name + ".json")
    with open(path, "w", encoding="utf-8") as f:
        f.write("{\n  \"" + field + "\": [\n")
        f.write(",\n".join("    " + json.dumps(r, ensure_ascii=False) for r in rows))
        f.write("\n  ]\n}\n")


def fix_static_texts():
    path = os.path.join(OUT, "LanguageSheetSerializableSet.json")
    with open(path, encoding="utf-8") as f:
        rows = json.load(f)["Languages"]
    for r in rows:
        if r["languageKey"] in STATIC_TEXT_FIXES:
            r["English"], r["Chinese"] = STATIC_TEXT_FIXES[r["languageKey"]]
    write("LanguageSheetSerializableSet", "Languages", rows)


def write_json(rel, doc):
    with open(os.path.join(ASSETS, rel), "w", encoding="utf-8") as f:
        json.dump(doc, f, ensure_ascii=False, indent=2)
        f.write("\n")


def write_prefabs_and_context():
    os.makedirs(os.path.join(ASSETS, "prefabs"), exist_ok=True)
    car_refs, ai_refs = [], []
    for carid, car in enumerate(CARS):
        name = car[0]
        # Sporty classes wear a carbon spoiler; the everyday cars match their body.
        # The template drives with the car's first-row values; race setup sets the upgraded ones.
        _, rate, _, _, spd, acc, brk = car[:7]
        write_json(f"prefabs/Car_{name}.json", car_prefab(name, "Player", rate, CAR_COLORS[carid], rate not in ("C", "B"),
                                                          spd[0], acc[0], brk[0], fastest=spd[1]))
        car_refs.append(f"#Car_{name}")
    for name, rate, maxspeed, acc, color in AI_CARS:
        write_json(f"prefabs/AI_{name}.json", car_prefab(name, "AI", rate, color, rate not in ("C", "B"), maxspeed, acc))
        ai_refs.append(f"#AI_{name}")
    write_json("prefabs/GameContext.json", {"name": "GameContext", "components": [
        {"type": "GameContext", "isTest": False, "deleteData": False, "carTemplates": car_refs, "AICars": ai_refs}]})
    # The game loads the boot scene before whichever scene it starts on; the garage keeps the
    # context too, for a garage loaded on its own. The context boots the managers, so it is
    # the scene's first object.
    write_json("scenes/Boot.json", {"name": "Boot", "objects": [{"prefab": "GameContext"}]})
    scene_path = os.path.join(ASSETS, "scenes", "Garage.json")
    with open(scene_path, encoding="utf-8") as f:
        scene = json.load(f)
    scene["objects"] = [{"prefab": "GameContext"}] + [
        o for o in scene["objects"] if o.get("name") != "GameContext" and o.get("prefab") != "GameContext"]
    write_json("scenes/Garage.json", scene)


def main():
    texts = {}
    for i, (_, en, zh) in enumerate(UI_TEXTS):
        texts[UI_TEXT + i] = (en, zh)
    write("PlayerConfigSheetSerializableSet", "PlayerConfigs", [PLAYER])
    write("CarInfoConfigSheetSerializableSet", "CarInfoConfigs", car_rows())
    write("GoodsInfoConfigSheetSerializableSet", "GoodsInfoConfigs", goods_rows(texts))
    write("MapInfoConfigSheetSerializableSet", "MapInfoConfigs", map_rows(texts))
    gifts = {6100 + gid: title for gid, title in GIFT_TITLES.items()}
    for name, table in (("GUIDE_TEXTS", GUIDE_TEXTS), ("REWARD_TEXTS", REWARD_TEXTS), ("RACE_TEXTS", RACE_TEXTS),
                        ("GIFT_TITLES", gifts), ("HUD_TEXTS", HUD_TEXTS)):
        clash = sorted(set(table) & set(texts))
        if clash:  # one id, one text: a second table would silently overwrite the first
            sys.exit(f"make_sheets: {name} reuses text ids {clash}")
        texts.update(table)
    fix_static_texts()
    write("AiCarInfoConfigSheetSerializableSet", "AiCarInfoConfigs",
          [dict(id=i, carname=a[0], rate=a[1], maxspeed=float(a[2]), acc=float(a[3])) for i, a in enumerate(AI_CARS)])
    write("AiCarNameSheetSerializableSet", "AiCarNames", [text_row(i, en, zh) for i, (en, zh) in enumerate(DRIVERS)])
    write("DynamicLanguageSheetSerializableSet", "DynamicLanguages",
          [text_row(k, en, zh) for k, (en, zh) in sorted(texts.items())])
    write_prefabs_and_context()


if __name__ == "__main__":
    main()

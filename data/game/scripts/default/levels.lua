-- Every level the game offers, one row each. The front end registers them
-- from here, each level's own players.lua picks its rivals from here and
-- each level's own hub.lua plays its row with PlayLevel (scripts\default\hub.lua).
--
-- Ids: 1000xx tutorials, 2000xx single-player, 3000xx network games, 400001
-- the bonus level (opened by winning 200016), 400002 the sandbox.
--
-- A row of a single-player or network level:
--   id, folder, title and description (text ids; the description is shown
--     with the objective's target at the start),
--   objective and targets = { easy, medium, hard } (a day's profit, goods
--     sold, paper wealth, a calendar year, days at the head of the vote or
--     the first vote day); OBJECTIVE_NONE and no targets for free play,
--     which goes on until the player leaves it,
--   money = { easy, medium, hard }: every player's opening cash,
--   rivals = { { token, difficulty [, from = difficulty] [, upto = difficulty] }, ... }:
--     the computer players; one with from plays only at that game
--     difficulty and above, one with upto only at that difficulty and below,
--   token: the human player's token,
--   open = { district, ... }: the only districts for sale at the start (all
--     when not given); the rest go up for sale on day openDay,
--   price: land prices against the standard city, population: people in the
--     starting city, lease: how long a bought block is held (game hours),
--   standard: the standard city's land prices and leases at every difficulty.

Lantern = { LANTERN_AVENUE, CLOVERDALE_AVENUE, HARROWGATE_AVENUE }
Hollymead = { BRACKEN_AVENUE, HOLLYMEAD_AVENUE, ROSEWATER_AVENUE }
Willowby = { ST_OSWIN_PLACE, WILLOWBY_AVENUE, GRANDHAVEN_AVENUE }
Oakmont = { OAKMONT_AVENUE, EAST_MEADOW, AMBERLEIGH_AVENUE }
Crownlea = { ST_ALBIN_PLACE, CROWNLEA_AVENUE, MARIGOLD_AVENUE }
Hazelby = { QUENBY_GARDENS, HAZELBY_AVENUE, DUNMERE_AVENUE }
Strandway = { STRANDWAY, REGENCY_PLACE }
Fernley = { FERNLEY_AVENUE, SALTMARSH_AVENUE }
Docks = { DOCK_1, DOCK_2, DOCK_3 }
Districts = { Lantern, Hollymead, Willowby, Oakmont, Crownlea, Hazelby, Strandway, Fernley, Docks }

Tutorials = {
  { 100001, ID_TUTORIAL_1_TITLE, ID_TUTORIAL_1_DESC },
  { 100002, ID_TUTORIAL_2_TITLE, ID_TUTORIAL_2_DESC },
  { 100003, ID_TUTORIAL_3_TITLE, ID_TUTORIAL_3_DESC },
  { 100004, ID_TUTORIAL_4_TITLE, ID_TUTORIAL_4_DESC },
  { 100005, ID_TUTORIAL_5_TITLE, ID_TUTORIAL_5_DESC },
  { 100006, ID_TUTORIAL_6_TITLE, ID_TUTORIAL_6_DESC },
  { 100007, ID_TUTORIAL_6A_TITLE, ID_TUTORIAL_6A_DESC },
  { 100008, ID_TUTORIAL_7_TITLE, ID_TUTORIAL_7_DESC },
  { 100009, ID_TUTORIAL_8_TITLE, ID_TUTORIAL_8_DESC },
  { 100010, ID_TUTORIAL_9_TITLE, ID_TUTORIAL_9_DESC },
  { 100011, ID_TUTORIAL_10_TITLE, ID_TUTORIAL_10_DESC },
  { 100012, ID_TUTORIAL_11_TITLE, ID_TUTORIAL_11_DESC },
  { 100013, ID_TUTORIAL_12_TITLE, ID_TUTORIAL_12_DESC },
}

-- The targets: the level report (bench_ai_game --levels --targets, a strong
-- computer player in the human's seat, for up to 30 game days) on the
-- tuning seeds 5100-5123, 24 seeds never used before, sets them by one
-- rule: easy's target is won on every seed; hard's is met on a quarter of
-- them or more; each difficulty is harder than the one below (won on fewer
-- seeds, or later, or with a smaller share of the wealth or the vote); all
-- round figures (two significant digits), none below the one of the
-- difficulty below. --targets proposes such targets from a run's figures
-- (ProposeTargets in bench/level_report.h, medium's at about half the
-- seeds). A date or a first vote day is set by hand to the same end.
-- Where targets alone cannot do it (a rival first at easy, the seat voted
-- out, hard no harder than medium), the level's rivals, money or dates
-- change, as its own comment says. The disjoint seeds 5200-5211 then
-- check them: won at easy on every seed, met at hard on some, each
-- difficulty harder than the one below. A level's own comment gives its
-- counts on the tuning sample, not the best figure of a seed.
Levels = {
  -- The campaign: from a corner of the city to the whole of it.
  -- The first level's rival at easy is the landlord, whose homes earn
  -- slowly: the night trader makes a day's profit of any target first on
  -- some seeds, so it joins from medium, and the homebody and the skinflint
  -- made easy's first on a seed each. Easy's money gives the seat a head
  -- start. On the tuning sample the seat makes easy's 2,400 on all 24
  -- seeds, medium's 3,000 on 15 (the night trader first on 9) and hard's
  -- 4,100 on 6 (the check: 12, 7 and 3 of 12).
  { id = 200001, folder = "corner_shop", title = ID_SINGLE_SCENARIO_1_TITLE, desc = ID_SINGLE_SCENARIO_1_DESC,
    objective = OBJECTIVE_PROFIT, targets = { 2400, 3000, 4100 }, money = { 11000, 7000, 5000 },
    rivals = { { 0, 0, upto = DIFFICULTY_EASY }, { 5, 0, from = DIFFICULTY_MEDIUM } }, token = 0, open = { 1, 2 },
    openDay = 3, population = 700 },
  -- On the tuning sample the seat sells easy's 1,500 on all 24 seeds,
  -- medium's 2,500 on 23 (later) and hard's 3,800 on 6 (the check: 12, 12
  -- and 8 of 12).
  { id = 200002, folder = "main_street", title = ID_SINGLE_SCENARIO_2_TITLE, desc = ID_SINGLE_SCENARIO_2_DESC,
    objective = OBJECTIVE_SALES, targets = { 1500, 2500, 3800 }, money = { 9000, 7000, 5500 },
    rivals = { { 3, 0 } }, token = 1, open = { 1, 3, 4 }, openDay = 4, population = 900 },
  -- A low wealth target is a sprint the night trader wins on some seeds.
  -- At easy the homebody and the skinflint each made 30,000 first on a
  -- seed of the tuning sample, the skinflint even at its lowest skill, so
  -- easy's one rival is the landlord, whose homes earn slowly. Hard's old
  -- 55,000 was met on none of the tuning sample, so hard asks medium's
  -- figure with less money. On the tuning sample the seat makes easy's
  -- 30,000 on all 24 seeds, medium's 45,000 on 17 and hard's on 7 (the
  -- check: 12, 9 and 4 of 12).
  { id = 200003, folder = "harbour_lights", title = ID_SINGLE_SCENARIO_3_TITLE, desc = ID_SINGLE_SCENARIO_3_DESC,
    objective = OBJECTIVE_PAPERWEALTH_BY_AMOUNT, targets = { 30000, 45000, 45000 },
    money = { 8000, 6000, 4500 }, rivals = { { 0, 0, upto = DIFFICULTY_EASY }, { 5, 0, from = DIFFICULTY_MEDIUM }, { 8, 1, from = DIFFICULTY_MEDIUM } },
    token = 7, open = { 8, 9 }, openDay = 5,
    price = 0.8 },
  -- The homebody made easy's 2,400 first on a seed of the tuning sample
  -- (on day 5; the seat makes 2,000 by day 3), so easy asks 2,000. At hard
  -- the homebody makes a day's profit of 4,000 first on more than half the
  -- seeds: hard asks medium's figure with less money. On the tuning sample
  -- the seat makes 2,000 on all 24 seeds, medium's 4,000 on 17 and hard's
  -- on 6 (the check: 12, 6 and 3 of 12).
  { id = 200004, folder = "boom_town", title = ID_SINGLE_SCENARIO_4_TITLE, desc = ID_SINGLE_SCENARIO_4_DESC,
    objective = OBJECTIVE_PROFIT, targets = { 2000, 4000, 4000 }, money = { 8000, 6000, 5000 },
    rivals = { { 8, 1 }, { 6, 0 } }, token = 3, population = 1200,
    -- Newcomers arrive every noon until the city is full.
    OnHour = function(hour)
      if hour == 12 and People.NumberInCity() < 1800 then People.Create(30) end
    end },
  -- On the tuning sample the seat makes easy's 2,000 and medium's 3,000 on
  -- all 24 seeds, medium's later, and hard's 4,500 on 22 (the check: 12, 12
  -- and 11 of 12).
  { id = 200005, folder = "tight_money", title = ID_SINGLE_SCENARIO_5_TITLE, desc = ID_SINGLE_SCENARIO_5_DESC,
    objective = OBJECTIVE_PROFIT, targets = { 2000, 3000, 4500 }, money = { 4000, 3000, 2200 },
    rivals = { { 0, 1 } }, token = 6, price = 0.75 },
  -- The homebody gathers wealth fast on cheap land: even at its weakest it
  -- reached easy's target first on a seed, and at medium it made 27,000
  -- first on 15 of the tuning seeds, more than the seat won, so it stays
  -- out; the skinflint joins from medium, and hard asks more wealth with
  -- less money. The skinflint has two rows, so that it sits after the
  -- landlord at hard: in front of him it left the seat 28,000 on 5 of the
  -- tuning seeds. On the tuning sample the seat makes easy's 25,000 on all
  -- 24 seeds, medium's 27,000 on 22 and hard's 28,000 on 8 (the check: 12,
  -- 10 and 3 of 12).
  { id = 200006, folder = "land_rush", title = ID_SINGLE_SCENARIO_6_TITLE, desc = ID_SINGLE_SCENARIO_6_DESC,
    objective = OBJECTIVE_PAPERWEALTH_BY_AMOUNT, targets = { 25000, 27000, 28000 },
    money = { 10000, 8000, 6500 },
    rivals = { { 8, 1, from = DIFFICULTY_MEDIUM, upto = DIFFICULTY_MEDIUM }, { 0, 1 }, { 8, 1, from = DIFFICULTY_HARD } },
    token = 5, price = 0.7, lease = 120 },
  -- The seat heads the vote from the first count on every seed of the
  -- tuning sample and of the check, so each difficulty asks one more day
  -- at its head: won at all three on every seed, a day later at each.
  { id = 200007, folder = "the_vote", title = ID_SINGLE_SCENARIO_7_TITLE, desc = ID_SINGLE_SCENARIO_7_DESC,
    objective = OBJECTIVE_FIRST_TO_BE_MAYOR, targets = { 3, 4, 5 }, money = { 9000, 7000, 5000 },
    rivals = { { 0, 1 }, { 6, 1 } }, token = 2 },
  -- Hard's rivals are medium's, with less money: hard asks medium's
  -- figure, since 3,500 at hard was met on 2 of the tuning seeds. On the
  -- tuning sample the seat sells easy's 1,300 on all 24 seeds, medium's
  -- 3,300 on 12 and hard's on 7 (the check: 12, 7 and 5 of 12).
  { id = 200008, folder = "high_society", title = ID_SINGLE_SCENARIO_8_TITLE, desc = ID_SINGLE_SCENARIO_8_DESC,
    objective = OBJECTIVE_SALES, targets = { 1300, 3300, 3300 }, money = { 12000, 9000, 7000 },
    rivals = { { 0, 1 }, { 7, 1, from = DIFFICULTY_MEDIUM } }, token = 4, open = { 5, 6, 7 }, openDay = 6,
    price = 1.2 },
  -- Whoever is richest on the date wins, so the rivals set how hard it is,
  -- more than the date: on the tuning sample a later date won no more
  -- often. The homebody was the richer by easy's date on three seeds, so
  -- easy's rival is the landlord. The skinflint at its lowest skill was the
  -- richer by an early date on half the seeds, at its next skill on a
  -- tenth: so medium seats it at that skill, hard at the lowest. A fourth
  -- rival at hard left the seat a win on too few seeds: the quick bidder
  -- won on nearly every one (even at its lowest skill), and the homebody
  -- took the skinflint's lead so that the seat won more often than at
  -- medium. On the tuning sample the seat is the richest on easy's date on
  -- all 24 seeds, on medium's on 19 and on hard's on 12 (the check: 12, 7
  -- and 4 of 12).
  { id = 200009, folder = "by_the_decade", title = ID_SINGLE_SCENARIO_9_TITLE, desc = ID_SINGLE_SCENARIO_9_DESC,
    objective = OBJECTIVE_PAPERWEALTH_BY_DATE, targets = { 1939, 1937, 1936 }, money = { 9000, 7000, 6000 },
    rivals = { { 0, 0, upto = DIFFICULTY_EASY }, { 8, 1, from = DIFFICULTY_MEDIUM, upto = DIFFICULTY_MEDIUM },
      { 8, 0, from = DIFFICULTY_HARD }, { 5, 1, from = DIFFICULTY_MEDIUM } }, token = 9 },
  -- A player's share of the vote counts the people housed in its homes,
  -- so the homebody and the skinflint outpoll the seat on some seeds: easy
  -- seats the shopkeeper alone, and they join from medium. With the
  -- homebody at easy the seat was voted out on three seeds of the tuning
  -- sample (at a later first vote too, and with every rival at its lowest
  -- skill on two); with the skinflint on a check seed. Hard's speculator
  -- is one more vote to survive: with it a first vote on day 4 put the
  -- seat out on all but four seeds, so hard's first vote is medium's.
  -- With medium's money at 7,000 the seat outlasted every vote at easy and
  -- at medium on all 12 check seeds, with a higher share of the vote at
  -- medium (a later first vote at easy, more money or a weaker shopkeeper
  -- lost a seed at easy or left its share lower still), so medium has
  -- hard's money. With easy's money at 9,000 the shopkeeper outpolled the
  -- seat on a tuning seed (a weaker shopkeeper or a later first vote lost
  -- one too), so easy's money is 11,000. On the tuning sample the seat
  -- outlasts every vote on all 24 seeds at easy, on 18 at medium and on 11
  -- at hard (the check: 12, 9 and 2 of 12).
  { id = 200010, folder = "weakest_link", title = ID_SINGLE_SCENARIO_10_TITLE, desc = ID_SINGLE_SCENARIO_10_DESC,
    objective = OBJECTIVE_WEAKEST_LINK, targets = { 6, 5, 5 }, money = { 11000, 6000, 6000 },
    rivals = { { 2, 1 }, { 6, 1, from = DIFFICULTY_MEDIUM }, { 8, 1, from = DIFFICULTY_MEDIUM }, { 7, 1, from = DIFFICULTY_HARD } },
    token = 0 },
  -- Medium and hard ask the same wealth, hard with less money for every
  -- player. Hard's figures lie far below medium's (85,000 is made at
  -- medium on 19 of 24 seeds, at hard on none), and 10,500 at hard left
  -- them lower still on the seeds it was played, so both ask what hard
  -- makes on a quarter of the seeds or more, and easy a little less. On
  -- the tuning sample the seat makes easy's 65,000 on all 24 seeds, 67,000
  -- at medium on all 24 (later) and at hard on 10; 73,000 at hard on 3 (the
  -- check: 12, 11 and 2 of 12).
  { id = 200011, folder = "rail_baron", title = ID_SINGLE_SCENARIO_11_TITLE, desc = ID_SINGLE_SCENARIO_11_DESC,
    objective = OBJECTIVE_PAPERWEALTH_BY_AMOUNT, targets = { 65000, 67000, 67000 },
    money = { 16000, 12000, 9000 }, rivals = { { 4, 1, from = DIFFICULTY_MEDIUM }, { 9, 2 } }, token = 8, rail = 1.5 },
  -- On the tuning seeds 5100-5123 the seat makes easy's 3,000 on all 24
  -- (by day 4 to 7), medium's 5,000 on all 24 (later) and hard's 5,400, with
  -- less money, on 7; 5,500 on 5 (the check seeds 5200-5211: 12, 12 and 6
  -- of 12).
  { id = 200012, folder = "the_docks", title = ID_SINGLE_SCENARIO_12_TITLE, desc = ID_SINGLE_SCENARIO_12_DESC,
    objective = OBJECTIVE_PROFIT, targets = { 3000, 5000, 5400 }, money = { 7000, 5500, 4000 },
    rivals = { { 8, 2 } }, token = 7, open = { 9, 8, 4 }, openDay = 5, population = 1000 },
  -- Easy's profit target is above what a rival's first quick shops make in
  -- a day, so the race is won by building, not by the first lucky day; the
  -- tower builder's big footprints can still make it first, and the
  -- homebody, the skinflint and the night trader each made it first on
  -- some seeds, so easy's rival is the landlord alone, and easy's money is
  -- a head start. At medium and hard the landlord stays, with the night
  -- trader and the homebody, the three rivals, and a strong seat makes a
  -- day's profit of some 3,000 to 4,000 in a month: every difficulty asks
  -- the same 3,200, medium with less money than easy and hard at dearer
  -- land. On the tuning seeds 5100-5123 the seat makes it on all 24 at easy
  -- (by day 3 to 8), on 15 at medium and on 11 at hard, a rival first on
  -- most of the others; 3,400 at hard on 5 (the check seeds 5200-5211: 12,
  -- 8 and 6 of 12).
  { id = 200013, folder = "three_rivals", title = ID_SINGLE_SCENARIO_13_TITLE, desc = ID_SINGLE_SCENARIO_13_DESC,
    objective = OBJECTIVE_PROFIT, targets = { 3200, 3200, 3200 }, money = { 11000, 7000, 7000 },
    rivals = { { 0, 0 }, { 5, 0, from = DIFFICULTY_MEDIUM }, { 6, 0, from = DIFFICULTY_MEDIUM } }, token = 6 },
  -- Leases of three days keep every player buying its land again, and a
  -- strong player sells some 1,000 to 1,100 goods in a month at medium and
  -- hard. On the tuning seeds 5100-5123 the seat sells easy's 800 on all 24
  -- (by day 9 to 15), medium's 1,000 on 20 (later; the skinflint, who joins
  -- at medium, first on 3) and hard's 1,000, with less money, on 7 (the
  -- check seeds 5200-5211: 12, 12 and 4 of 12).
  { id = 200014, folder = "short_leases", title = ID_SINGLE_SCENARIO_14_TITLE, desc = ID_SINGLE_SCENARIO_14_DESC,
    objective = OBJECTIVE_SALES, targets = { 800, 1000, 1000 }, money = { 10000, 8000, 6500 },
    rivals = { { 0, 1 }, { 8, 2, from = DIFFICULTY_MEDIUM } }, token = 3, lease = 72 },
  -- Medium and hard ask the same wealth, hard with less money for every
  -- player. On the tuning seeds 5100-5123 the seat makes easy's 32,000 on
  -- all 24 (by day 7 to 10), medium's 42,000 on 21 (later) and hard's
  -- 42,000 on 8; 48,000 on 19 at medium and 3 at hard (the check seeds
  -- 5200-5211: 12, 10 and 4 of 12).
  { id = 200015, folder = "grand_avenue", title = ID_SINGLE_SCENARIO_15_TITLE, desc = ID_SINGLE_SCENARIO_15_DESC,
    objective = OBJECTIVE_PAPERWEALTH_BY_AMOUNT, targets = { 32000, 42000, 42000 },
    money = { 12000, 9000, 7000 }, rivals = { { 2, 2 }, { 6, 2 }, { 0, 2 } }, token = 1, price = 1.3 },
  -- With medium's 5 days at the head of the vote a rival led first on a
  -- tuning seed while hard's 7 were won on all 24, no harder. With
  -- medium's 4 and hard's 8 the seat wins on all 24 tuning seeds at easy,
  -- on 23 at medium (later) and on 19 at hard, later still (the check
  -- seeds 5200-5211: 12, 12 and 10 of 12).
  { id = 200016, folder = "the_whole_city", title = ID_SINGLE_SCENARIO_16_TITLE, desc = ID_SINGLE_SCENARIO_16_DESC,
    objective = OBJECTIVE_FIRST_TO_BE_MAYOR, targets = { 3, 4, 8 }, money = { 10000, 8000, 6000 },
    rivals = { { 0, 2 }, { 5, 2 }, { 6, 2 }, { 8, 2 } }, token = 5, population = 1200 },
  -- Easy races the landlord alone; from medium the shopkeeper, the
  -- prestige seeker, the speculator and the all-rounder join, and hard's
  -- earlier date comes with less money. On the tuning seeds 5100-5123 the
  -- seat is the richest on easy's date on all 24, on medium's on 13 and on
  -- hard's on 12, a rival on the others (the check seeds 5200-5211: 12, 4
  -- and 3 of 12).
  { id = 400001, folder = "bonus", title = ID_SINGLE_SCENARIO_BONUS_TITLE, desc = ID_SINGLE_SCENARIO_BONUS_DESC,
    objective = OBJECTIVE_PAPERWEALTH_BY_DATE, targets = { 1945, 1942, 1940 }, money = { 3000, 2500, 2000 },
    rivals = { { 0, 2 }, { 2, 2, from = DIFFICULTY_MEDIUM }, { 4, 2, from = DIFFICULTY_MEDIUM },
      { 7, 2, from = DIFFICULTY_MEDIUM }, { 9, 2, from = DIFFICULTY_MEDIUM } },
    token = 8, price = 1.1 },
  { id = 400002, folder = "freeplay", title = ID_SINGLE_PLAYER_SANDBOX_MODE_TITLE,
    desc = ID_SINGLE_PLAYER_SANDBOX_MODE_DESC, objective = OBJECTIVE_NONE,
    money = { 15000, 10000, 5000 }, rivals = {}, token = 0, flyby = 1, standard = 1 },

  -- Network games: the humans come from the session; computer players fill
  -- the slots a level names.
  -- The open city shares the sandbox's folder and plays the sandbox's row.
  { id = 300001, folder = "freeplay", title = ID_MULTI_SCENARIO_1_TITLE, desc = ID_MULTI_SCENARIO_1_DESC,
    rivals = {}, token = 0 },
  -- As on the first level, the night trader can make easy's day's profit
  -- first: easy's rival is the homebody. On the tuning seeds 5100-5123 the
  -- seat makes easy's 2,200 on all 24 (by day 4), medium's 4,500 on 18
  -- (later) and hard's 4,700, with less money, on 7; 4,800 on 5 (the check
  -- seeds 5200-5211: 12, 11 and 3 of 12).
  { id = 300002, folder = "net_race", title = ID_MULTI_SCENARIO_2_TITLE, desc = ID_MULTI_SCENARIO_2_DESC,
    objective = OBJECTIVE_PROFIT, targets = { 2200, 4500, 4700 }, money = { 8000, 6000, 5000 },
    rivals = { { 6, 0, upto = DIFFICULTY_EASY }, { 5, 1, from = DIFFICULTY_MEDIUM } }, token = 0 },
  -- The seat heads the vote for easy's 3 days on all 24 tuning seeds and
  -- for medium's 4 on all of them, a day later; hard's 5 on 23 (the check
  -- seeds: 12, 12 and 12 of 12, each difficulty later than the one below).
  { id = 300003, folder = "net_mayor", title = ID_MULTI_SCENARIO_3_TITLE, desc = ID_MULTI_SCENARIO_3_DESC,
    objective = OBJECTIVE_FIRST_TO_BE_MAYOR, targets = { 3, 4, 5 }, money = { 8000, 7000, 6000 },
    rivals = { { 6, 1 } }, token = 1 },
  -- The weakest link ends when one player is left: each difficulty seats
  -- one more rival, one more vote to survive. With the same rivals, or
  -- medium's speculator alone added, easy and medium were won on every
  -- seed with much the same share of the vote, and hard's fourth rival, the
  -- quick bidder at its best skill, put the seat out on most seeds with
  -- medium's first vote: hard's first vote is easy's, a day later. On the
  -- tuning seeds 5100-5123 the seat survives on 24, 15 and 9 of them (the
  -- check seeds 5200-5211: 12, 5 and 4 of 12).
  { id = 300004, folder = "net_vote", title = ID_MULTI_SCENARIO_4_TITLE, desc = ID_MULTI_SCENARIO_4_DESC,
    objective = OBJECTIVE_WEAKEST_LINK, targets = { 6, 5, 6 }, money = { 8000, 7000, 6000 },
    rivals = { { 6, 1 }, { 8, 1 }, { 7, 1, from = DIFFICULTY_MEDIUM }, { 1, 2, from = DIFFICULTY_HARD } }, token = 2 },
  -- On the tuning seeds 5100-5123 the seat makes easy's 30,000 on all 24
  -- (by day 6 to 9), medium's 66,000 on all 24 (later) and, with less
  -- money, hard's 66,000 on 7; 70,000 on 4 (the check seeds 5200-5211: 12,
  -- 12 and 3 of 12).
  { id = 300005, folder = "net_harbour", title = ID_MULTI_SCENARIO_5_TITLE, desc = ID_MULTI_SCENARIO_5_DESC,
    objective = OBJECTIVE_PAPERWEALTH_BY_AMOUNT, targets = { 30000, 66000, 66000 },
    money = { 7000, 6000, 5000 }, rivals = { { 0, 1 } }, token = 3, open = { 8, 9 }, openDay = 4, price = 0.8 },
  -- A by-date level is decided on its date, so hard's earlier date alone
  -- brings the win forward: hard seats two more rivals, the speculator and
  -- the quick bidder, for a race the seat can lose. With the quick bidder
  -- at its next skill the seat was the richest on hard's date on 5 of the
  -- tuning seeds, so it plays at its lowest. On the tuning seeds 5100-5123
  -- the seat is the richest on easy's and medium's dates on all 24 (with a
  -- smaller share at medium) and on hard's on 7, a rival on the others (the
  -- check seeds 5200-5211: 12, 12 and 1 of 12).
  { id = 300006, folder = "net_decade", title = ID_MULTI_SCENARIO_6_TITLE, desc = ID_MULTI_SCENARIO_6_DESC,
    objective = OBJECTIVE_PAPERWEALTH_BY_DATE, targets = { 1939, 1936, 1935 }, money = { 8000, 7000, 6000 },
    rivals = { { 0, 2 }, { 7, 1, from = DIFFICULTY_HARD }, { 1, 0, from = DIFFICULTY_HARD } }, token = 4 },
}

function FindLevel(id)
  for i = 1, #Levels do
    if Levels[i].id == id then return Levels[i] end
  end
  return nil
end

-- The open city plays by the sandbox's rules, so it is free play too: no
-- objective in its description nor a goal on the host page. It opens with
-- its own title and words.
do
  local open, sandbox = FindLevel(300001), FindLevel(400002)
  open.objective, open.targets, open.money = sandbox.objective, sandbox.targets, sandbox.money
  open.standard, open.flyby = sandbox.standard, sandbox.flyby
end

-- The front end's list: tutorials share one folder and tell their lesson by
-- the number stored with their id.
function RegisterLevels()
  for i = 1, #Tutorials do
    local t = Tutorials[i]
    Frontend.RegisterLevel(t[1], "tutorial", t[2], t[3])
    Frontend.RegisterLevel_Id(t[1], "tutorial", i, 1)
  end
  for i = 1, #Levels do
    local l = Levels[i]
    Frontend.RegisterLevel(l.id, l.folder, l.title, l.desc)
    -- The sandbox and the open city share the free-play folder: its hub
    -- tells them apart by the number stored with the id, as the tutorials'
    -- does.
    if l.folder == "freeplay" then Frontend.RegisterLevel_Id(l.id, l.folder, l.id, 0) end
  end
end

-- The token choice: the human player in slot 0, the computer players of
-- the game's difficulty after.
function ChoosePlayers(id)
  local level = FindLevel(id)
  if level == nil then return end
  Frontend.RegisterPlayer(0, HUMAN_PLAYER, level.token)
  local slot = 1
  for i = 1, #level.rivals do
    local rival = level.rivals[i]
    local d = Game.GetDifficulty()
    if (rival.from == nil or d >= rival.from) and (rival.upto == nil or d <= rival.upto) then
      Frontend.RegisterPlayer(slot, AI_PLAYER, rival[1], rival[2])
      slot = slot + 1
    end
  end
end

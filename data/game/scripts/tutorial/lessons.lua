-- The lessons, one list of steps each, in the order of the Tutorials table
-- of scripts\default\levels.lua. A step is one of:
--   { say = text }: a message with a Continue button; the lesson goes on when
--     the player presses it.
--   { act = text, wait = { events }, unlock = { controls }, arrow = { x, y },
--     follow = { { { events }, { x, y } }, ... },
--     start = function, place = "centre" (or "right", "top", "east") }: a message without a button, beside
--     the controls (the hub's Places), pointing at the control to use; the lesson goes on when one
--     of the tutorial events arrives. Where the control shows only once the player has done
--     something first, the arrow points at that first, and `follow` moves it on: one of an
--     entry's events points it at the entry's place. `unlock` lets the controls work again
--     (a lesson's `locked` list keeps them off until then) and `start` runs
--     as the step opens.
-- The waits name the player's game actions (TUT_EVENT_*) wherever a control
-- could do them, so a lesson follows what was done, not which button did it.

-- The business panel's price and stock arrows; a block or building picked
-- in the city itself.
PRICE_CHANGED = 7
PICKED_IN_CITY = -1
-- The opening value of the block the auction lesson puts up.
LessonOpeningBid = 500
-- The card the city deals in the card lesson: a gift, played as it is shown.
LESSON_CARD = 1
Picked = { TUT_NAVIGATOR_PANEL, PICKED_IN_CITY }

-- Where the controls are on the 640 by 480 interface.
At = {
  navigator = { 76, 60 },
  -- A railroad's square on the navigator's map (Q & V Railroad), where
  -- nothing else tells a railroad from another block.
  railroad = { 76, 22 },
  infoButtons = { 433, 224 },
  leasePage = { 433, 248 },
  leaseButton = { 538, 325 },
  rightsPage = { 433, 272 },
  rightsButton = { 538, 265 },
  -- The business page's button that opens the business's own panel, and
  -- the first price's raise on that panel.
  businessButton = { 433, 248 },
  priceArrow = { 413, 304 },
  businessOk = { 480, 450 },
  cardButton = { 621, 66 },
  -- The statistics panel's tab where the folded panel leaves it.
  statistics = { 10, 172 },
  -- The first raise: the pointer reaches the button itself, left of the
  -- bidders' desks rather than across them.
  bidButtons = { 223, 440 },
}

InfoTabs = { TUT_MPP_INFOBUTTON_1, TUT_MPP_INFOBUTTON_2, TUT_MPP_INFOBUTTON_3, TUT_MPP_INFOBUTTON_4,
             TUT_MPP_INFOBUTTON_5, TUT_MPP_GREENBUTTON_1, TUT_MPP_GREENBUTTON_2, TUT_MPP_GREENBUTTON_3 }

-- Choosing a block: the navigator first; the block's page up, the button of
-- its lease page; that page up, its Lease button. Another of the page's
-- views or another block points back at the lease page's button.
LeasePageViews = { TUT_MPP_GREENBUTTON_1, TUT_MPP_GREENBUTTON_3, TUT_MPP_GREENBUTTON_4, TUT_MPP_GREENBUTTON_5,
                   TUT_MPP_GREENBUTTON_6, TUT_NAVIGATOR_PANEL, PICKED_IN_CITY }
ToTheLeaseButton = { { LeasePageViews, At.leasePage }, { { TUT_MPP_GREENBUTTON_2 }, At.leaseButton } }
LeaseStep = { act = 3781, wait = { TUT_EVENT_BLOCK_LEASED }, unlock = { TUT_MPP_BLOCK_BUYBLOCK },
              arrow = At.navigator, follow = ToTheLeaseButton }
RightsStep = { act = 3782, wait = { TUT_BUILD_RIGHTS_BUTTON }, unlock = { TUT_BUILD_RIGHTS_BUTTON },
               arrow = At.rightsPage }
BusinessStep = { act = 3791, wait = { TUT_EVENT_BUSINESS_OPENED },
                 start = function() Interface.SetTutorialType(0) end }

Lessons = {
  -- 1: the city.
  { locked = { TUT_MPP_BLOCK_BUYBLOCK, TUT_BUILD_RIGHTS_BUTTON },
    { say = 3760 },
    { say = 3761 },
    { act = 3762, wait = Picked, unlock = { TUT_NAVIGATOR_PANEL }, arrow = At.navigator },
    { act = 3763, wait = InfoTabs, unlock = InfoTabs, arrow = At.infoButtons },
    -- The day panel: what the people in the street do at each hour.
    { say = 3764, start = function() Interface.CreateEventList() end } },
  -- 2: leasing a block.
  { locked = { TUT_MPP_BLOCK_BUYBLOCK, TUT_BUILD_RIGHTS_BUTTON },
    { say = 3770 },
    { act = 3771, wait = Picked, arrow = At.navigator },
    { act = 3774, wait = { TUT_MPP_GREENBUTTON_2 }, arrow = At.leasePage },
    { act = 3772, wait = { TUT_EVENT_BLOCK_LEASED }, unlock = { TUT_MPP_BLOCK_BUYBLOCK }, arrow = At.leaseButton },
    { say = 3773 } },
  -- 3: building.
  { locked = { TUT_BUILD_RIGHTS_BUTTON, TUT_MPP_BUILDING_DEMOLISH },
    { say = 3780 },
    LeaseStep,
    RightsStep,
    { act = 3783, wait = { TUT_EVENT_CONSTRUCTION_STARTED } },
    { say = 3784 } },
  -- 4: opening a business.
  { locked = { TUT_MPP_BUILDING_DEMOLISH },
    { say = 3790 },
    LeaseStep,
    RightsStep,
    BusinessStep,
    { say = 3792 } },
  -- 5: prices and stock.
  { locked = { TUT_MPP_BUILDING_DEMOLISH, TUT_BAP_OK_BUTTON },
    { say = 3800 },
    LeaseStep,
    RightsStep,
    BusinessStep,
    { act = 3801, wait = { TUT_EVENT_BUSINESS_PANEL_OPENED }, arrow = At.businessButton,
      start = function() Interface.ShowOwnBusiness() end },
    -- Over the panel, which fills the lower half of the screen.
    { act = 3804, wait = { PRICE_CHANGED }, arrow = At.priceArrow, place = "top" },
    { act = 3802, wait = { TUT_BAP_OK_BUTTON }, unlock = { TUT_BAP_OK_BUTTON }, arrow = At.businessOk,
      place = "top" },
    { say = 3803 } },
  -- 6: rent.
  { locked = { TUT_MPP_BUILDING_DEMOLISH },
    { say = 3810 },
    LeaseStep,
    RightsStep,
    { act = 3811, wait = { TUT_EVENT_CONSTRUCTION_STARTED },
      start = function() Interface.SetTutorialType(1) end },
    { say = 3812 } },
  -- 7: landscaping.
  { locked = { TUT_MPP_BUILDING_DEMOLISH },
    { say = 3820 },
    LeaseStep,
    RightsStep,
    { act = 3821, wait = { TUT_EVENT_CONSTRUCTION_STARTED },
      start = function() Interface.SetTutorialType(2) end },
    { say = 3822 } },
  -- 8: auctions.
  { { say = 3830 },
    { act = 3831, wait = { TUT_BEGINAUCTION }, start = function() Game.StartAuction(HOLLYMEAD_AVENUE, LessonOpeningBid) end },
    { act = 3832, wait = { TUT_EVENT_BID_MADE }, arrow = At.bidButtons, place = "centre" },
    { act = 3833, wait = { TUT_ENDAUCTION }, place = "centre" },
    { say = 3834 } },
  -- 9: selling.
  { { say = 3840 },
    LeaseStep,
    { act = 3841, wait = { TUT_EVENT_BLOCK_RETURNED, TUT_EVENT_BUSINESS_SOLD }, arrow = At.leaseButton,
      place = "centre" },
    { say = 3842 } },
  -- 10: chance cards.
  { { say = 3850 },
    { act = 3851, wait = { TUT_EVENT_CARD_PUT_AWAY }, arrow = At.cardButton, place = "east",
      start = function() Game.DealCard(LESSON_CARD) end },
    { say = 3852 },
    { say = 3853 } },
  -- 11: statistics.
  { { say = 3860 },
    { act = 3861, wait = { TUT_PCP_OPEN_CLOSE }, unlock = { TUT_PCP_OPEN_CLOSE }, arrow = At.statistics,
      place = "right", start = function() Interface.FoldStatistics() end },
    { act = 3862, wait = { TUT_PCP_TOGGLE_OPTIONS_LEFT, TUT_PCP_TOGGLE_OPTIONS_RIGHT }, place = "right" },
    { say = 3863 } },
  -- 12: railroads and utilities.
  { locked = { TUT_BUILD_RIGHTS_BUTTON },
    { say = 3870 },
    -- A railroad or a utility, which the next words speak of: another
    -- block leased leaves the lesson waiting.
    { act = 3871, wait = { TUT_EVENT_RAILROAD_OR_UTILITY_LEASED }, unlock = { TUT_MPP_BLOCK_BUYBLOCK },
      arrow = At.railroad, follow = ToTheLeaseButton },
    { say = 3872 } },
  -- 13: winning.
  { { say = 3880 },
    { say = 3881 },
    { say = 3882 },
    { say = 3883 } },
}

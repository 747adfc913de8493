#pragma once
// Tutorial events: the player's steps reported by number to the running
// tutorial's script (its catch-event "TutorialEvent"); outside a tutorial
// nothing reaches the scripts. The interface locks that tutorials set live
// with the interface's control table.
#include <cstdint>

enum TutorialEventId : int32_t {
  kTutorialLink = 6,
  kTutorialAuctionPanels = 63,
  kTutorialViewToggled = 73,  // city view and plan view
  kTutorialAuctionClosed = 64,
  kTutorialAuctionSold = 68,
  // The local player's game actions as the session applies them (above the
  // interface's control ids): a lesson waits on what was done, whichever
  // control did it.
  kTutorialBlockLeased = 110,
  kTutorialBlockReturned = 111,
  kTutorialConstructionStarted = 112,
  kTutorialBusinessOpened = 113,
  kTutorialBusinessSold = 114,
  kTutorialBidMade = 115,
  kTutorialCardPlayed = 116,
  // The card panel put away by the player after its card was played.
  kTutorialCardPutAway = 117,
  // The business panel opened (from its page, or its list).
  kTutorialBusinessPanelOpened = 118,
  // A railroad or a utility leased (with kTutorialBlockLeased): the blocks
  // whose takings come every day from the whole city.
  kTutorialRailroadOrUtilityLeased = 119,
};

void FireTutorialEvent(int32_t id);
// The event when the player (by player number, 0 none) is the local one.
void FireLocalPlayerTutorialEvent(int32_t playerNumber, int32_t id);

// The construction panel's choices a tutorial narrows to one (-1: any):
// the building type and the use (Interface.SetTutorialType / SetTutorialUse).
// Cleared at every level start.
struct TutorialBuildChoice {
  int32_t type = -1;
  int32_t use = -1;
};
TutorialBuildChoice& TutorialBuildRestriction();

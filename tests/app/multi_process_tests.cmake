# Tests that run several game processes at once count as that many jobs, so
# that ctest leaves them room on a small or busy machine. (Read by ctest after
# the discovered tests; a name that is gone is passed over.)
set_tests_properties("NetworkPlayTest.FourMachinesRunInStep"
                     "TwoAndFourMachines/NetworkSavesTest.EveryMachinesSaveOfATickHoldsTheHostsChunks/4"
                     "HostileNetworkTest.TheHonestMachinesStayInStepBesideAHostileOne"
                     "JoiningMachinesTest.JoinsThatComeTogetherFindExactlyTheSeatsAskedFor"
                     PROPERTIES PROCESSORS 4)
set_tests_properties("NetworkPlayTest.ADifferingClientIsReportedBySubsystemAndTheGameGoesOn"
                     "NetworkPlayTest.APriceChangedOnAClientTakesEffectOnBothMachinesAtOneTick"
                     "NetworkPlayTest.TheHostsAndTheClientsSaveOfOneTickAreEqual"
                     "TwoAndFourMachines/NetworkSavesTest.EveryMachinesSaveOfATickHoldsTheHostsChunks/2"
                     "NetworkLobbyTest.TwoMachinesMeetInTheLobbyAndPlayADayInStep"
                     "NetworkEndTest.QuittingANetworkGameLeavesASinglePlayerMachine"
                     "SlowGuestTest.AGuestTooSlowToReachTheRoomWithinTheDeadlineIsWaitedForAndBids"
                     "JoiningMachinesTest.NamesInTheHelloAreSeatedByOneRuleOnTheCommandLinesRoad"
                     "JoiningMachinesTest.NamesInTheHelloAndTheSlotAreSeatedByOneRuleInTheLobby"
                     PROPERTIES PROCESSORS 2)
foreach(row RANGE 6)  # the rows of the table of a host with a guest
  set_tests_properties("Rows/HostWithAGuestTest.TheMenusAnswerAfterTheGameEnds/${row}" PROPERTIES PROCESSORS 2)
endforeach()
set_tests_properties("AuctionTurnsTest.TheGuestHasItsButtonsAtEveryTurnOfEveryAuction"
                     "AuctionTurnsTest.AGuestIsPulledOutByItsOwnClockAloneAndAMoveInItsTimeCounts"
                     "AuctionTurnsTest.AGuestThatFellBehindItsHostCatchesUp"
                     PROPERTIES PROCESSORS 2)
foreach(row Quits Killed Dropped)  # a host in the test's process and two guests
  set_tests_properties("Leavers/AuctionWinnerLeavesTest.TheBlockGoesBackToTheCityOnEveryMachineThatStays/${row}"
                       PROPERTIES PROCESSORS 3)
endforeach()
